// Linked into every binary of the sanitizer build, so the test discovery at build time, a
// CTest run and a run by hand all stop at the first finding and share the narrow leak
// suppressions of the system libraries.
extern "C" {

const char* __asan_default_options() {
  return "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1:strict_init_order=1:strict_string_checks=1";
}

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1:report_error_type=1"; }

const char* __lsan_default_options() { return "suppressions=" MIRVANE_LSAN_SUPPRESSIONS; }

}
