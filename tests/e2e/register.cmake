# The real Mirvane.scr under Wine, one CTest test per case script here. The cases share one
# Wine prefix and one virtual desktop, so they take the "wine" lock and never run beside
# each other; the native tests may run beside them. Each case reuses the X server and the
# prefix that scripts/test started, or starts its own (never the caller's display), so plain
# `ctest` runs them too.
set(MIRVANE_E2E_CASES
  options_box        # /c, /C and no switch: the options message box
  silent_switches    # /p 1234 and /a: nothing at all
  single_instance    # a second start while one runs
  refused_mode       # a size the display refuses
  saver_window       # /s: the window, the mode, a key press
  mouse_slack        # 5 pixels of cursor movement go, 6 end the run
  keys_and_clicks    # Alt and mouse clicks do not end the run
  missing_picture    # no MUM3.bmp: a quiet end
  spaced_path        # an install folder with a space in its name
  backdrop_and_walkers  # the first frames: the backdrop everywhere, walkers leaving the centre
  overlay_fade       # the overlay's eight-second fade in and out
  fault_cases        # odd settings files and pictures, Alt+F4: no crash, the right exit code
  package            # the ZIP's files, and the saver run from the unpacked folder
  float_trace        # the scene's floats computed alike by the Windows and the native build
  installer          # silent install in a fresh prefix, the saver run as Windows runs it, installs again, uninstall
  caller_display     # started with DISPLAY naming a desktop: every window and key on a server of its own
)

foreach(case IN LISTS MIRVANE_E2E_CASES)
  add_test(NAME e2e.${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${case}.sh)
  set_tests_properties(e2e.${case} PROPERTIES
    RESOURCE_LOCK wine
    # Seconds: the slowest cases run about 50; a fresh prefix adds its set-up to the first.
    TIMEOUT 240
    # Without the Windows build the case is not run, and CTest says which file is missing.
    REQUIRED_FILES "${MIRVANE_WIN32_DIR}/Mirvane.scr;${MIRVANE_WIN32_DIR}/tests/e2e/probe.exe"
    SKIP_RETURN_CODE 77
    ENVIRONMENT "MIRVANE_ROOT=${CMAKE_SOURCE_DIR};MIRVANE_WIN32_DIR=${MIRVANE_WIN32_DIR};MIRVANE_NATIVE_DIR=${CMAKE_BINARY_DIR};E2E_OUT=${CMAKE_BINARY_DIR}/e2e/${case}"
    LABELS e2e)
endforeach()
