# Cache preload for the clang build of the native tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, which also builds the libFuzzer targets:
#   cmake -S . -B build/sanitize -G Ninja -C tests/fuzz/sanitize.cmake
# Every finding stops the program (-fno-sanitize-recover=all); fuzzer-no-link gives the
# fuzz targets coverage of the program's own code.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE Debug CACHE STRING "")
set(MIRVANE_SANITIZE_FLAGS
  "-O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link")
set(CMAKE_C_FLAGS "${MIRVANE_SANITIZE_FLAGS}" CACHE STRING "")
set(CMAKE_CXX_FLAGS "${MIRVANE_SANITIZE_FLAGS}" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-fsanitize=address,undefined" CACHE STRING "")
set(MIRVANE_FUZZ ON CACHE BOOL "")
