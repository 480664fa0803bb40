# Evidence that no settings file, picture, command line or host failure crashes Mirvane,
# leaks, or leaves the display mode switched, kept as tests of the native build: the saved
# fuzz inputs replayed inside native_tests; the libFuzzer targets and the native tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, from the clang build in
# MIRVANE_SANITIZE_DIR (scripts/build sanitize); and native_tests under valgrind memcheck.

set(MIRVANE_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
add_library(fuzz_checks STATIC fuzz/fuzz_checks.cpp)
target_link_libraries(fuzz_checks PUBLIC fake_host)
# The fake host and test file helpers beside this folder.
target_include_directories(fuzz_checks PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_sources(native_tests PRIVATE fuzz/corpus_replay_test.cpp)
target_link_libraries(native_tests PRIVATE fuzz_checks)
set_source_files_properties(fuzz/corpus_replay_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "MIRVANE_FUZZ_DIR=\"${MIRVANE_FUZZ_DIR}\"")

set(check_settings CheckSettingsInput)
set(check_picture CheckPictureInput)
set(check_saver_run CheckSaverRunInput)
option(MIRVANE_FUZZ "Build the libFuzzer targets (the clang build of tests/fuzz/sanitize.cmake)" OFF)
if(MIRVANE_FUZZ)
  # Coverage guides the fuzzer through the program's code, not through the checks' model.
  set_source_files_properties(fuzz/fuzz_checks.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
  add_library(sanitizer_defaults OBJECT fuzz/sanitizer_defaults.cpp)
  target_compile_definitions(sanitizer_defaults PRIVATE
    "MIRVANE_LSAN_SUPPRESSIONS=\"${MIRVANE_FUZZ_DIR}/lsan.supp\"")
  target_link_libraries(native_tests PRIVATE sanitizer_defaults)
  target_link_libraries(mirvane PRIVATE sanitizer_defaults)
  target_link_libraries(mirvane-wayland PRIVATE sanitizer_defaults)
  foreach(target settings picture saver_run)
    add_executable(fuzz_${target} fuzz/fuzz_target.cpp)
    target_compile_definitions(fuzz_${target} PRIVATE MIRVANE_FUZZ_NAME="fuzz.${target}"
      MIRVANE_FUZZ_CHECK=${check_${target}})
    target_link_libraries(fuzz_${target} PRIVATE fuzz_checks sanitizer_defaults)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  endforeach()
  # This build only makes the binaries; the native build runs them.
  return()
endif()

set(MIRVANE_SANITIZE_DIR ${CMAKE_SOURCE_DIR}/build/sanitize CACHE PATH
  "The clang sanitizer build whose native_tests and fuzz targets the reliability tests run")
set(MIRVANE_FUZZ_SECONDS 60 CACHE STRING "How long each fuzz target runs in the tests")
set(reliability bash ${MIRVANE_FUZZ_DIR}/reliability.sh)

add_test(NAME sanitize.native_tests
  COMMAND ${reliability} sanitize ${MIRVANE_SANITIZE_DIR}/tests/native_tests)
add_test(NAME valgrind.native_tests
  COMMAND ${reliability} valgrind $<TARGET_FILE:native_tests>)
set(long_tests sanitize.native_tests valgrind.native_tests)
foreach(target settings picture saver_run)
  add_test(NAME fuzz.${target}
    COMMAND ${reliability} fuzz ${MIRVANE_SANITIZE_DIR}/tests/fuzz_${target}
      ${MIRVANE_FUZZ_DIR} ${target} ${CMAKE_CURRENT_BINARY_DIR}/fuzz/${target} ${MIRVANE_FUZZ_SECONDS})
  add_test(NAME fuzz.${target}.replay
    COMMAND ${reliability} replay ${MIRVANE_SANITIZE_DIR}/tests/fuzz_${target} ${MIRVANE_FUZZ_DIR} ${target})
  list(APPEND long_tests fuzz.${target})
endforeach()
# The long ones start first, so a 2-core run overlaps them with everything else.
set_tests_properties(${long_tests} PROPERTIES COST 10000 TIMEOUT 900)
