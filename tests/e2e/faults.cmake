# Unusable settings, broken pictures, Alt+F4 and the download package, registered like the
# cases of register.cmake (included from its end): the real Mirvane.scr under Wine, the
# "wine" lock, skipped without the Windows build.
set(MIRVANE_E2E_FAULT_CASES
  fault_cases   # odd settings files and pictures, Alt+F4: no crash, the right exit code
  package       # the ZIP's files, and the saver run from the unpacked folder
)

foreach(case IN LISTS MIRVANE_E2E_FAULT_CASES)
  add_test(NAME e2e.${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${case}.sh)
  set_tests_properties(e2e.${case} PROPERTIES
    RESOURCE_LOCK wine
    # Seconds: fault_cases runs about 40 (fifteen starts), package about 15 plus the build.
    TIMEOUT 240
    REQUIRED_FILES "${MIRVANE_WIN32_DIR}/Mirvane.scr;${MIRVANE_WIN32_DIR}/tests/e2e/probe.exe"
    SKIP_RETURN_CODE 77
    ENVIRONMENT "MIRVANE_ROOT=${CMAKE_SOURCE_DIR};MIRVANE_WIN32_DIR=${MIRVANE_WIN32_DIR};E2E_OUT=${CMAKE_BINARY_DIR}/e2e/${case}"
    LABELS e2e)
endforeach()
