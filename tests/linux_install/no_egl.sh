#!/usr/bin/env bash
# The build a user makes (configured with -DMIRVANE_TESTS=OFF, as build/linux is) configures
# and builds the X11 program where EGL's headers are missing, as on a desktop without
# libegl-dev, and leaves out the Wayland program, which needs them, saying so; only the
# tests' build asks for EGL whatever it builds. Run in a mount namespace of the case's own,
# with an empty folder over /usr/include/EGL; configuring the tests' build there fails
# naming EGL, which shows the headers are out of sight.
source "$(dirname "$0")/install_lib.sh"
li_own_mounts
li_begin no_egl
mount -t tmpfs none /usr/include/EGL || e2e_die "cannot hide /usr/include/EGL"

cmake -S "$MIRVANE_ROOT" -B user -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVANE_TESTS=OFF \
  >"$E2E_OUT/user.log" 2>&1
e2e_check_eq "configuring the user's build: exit status (see $E2E_OUT/user.log)" "$?" 0
cmake --build user >>"$E2E_OUT/user.log" 2>&1
e2e_check_eq "building it: exit status" "$?" 0
e2e_check "the program is built" test -x user/mirvane
e2e_check "mirvane-wayland is not" test ! -e user/mirvane-wayland
e2e_check "as configuring said" grep -q 'mirvane-wayland is left out' "$E2E_OUT/user.log"

cmake -S "$MIRVANE_ROOT" -B tests -G Ninja >"$E2E_OUT/tests.log" 2>&1
e2e_check_eq "configuring the tests' build: exit status (see $E2E_OUT/tests.log)" "$?" 1
e2e_check "its message names EGL" grep -q 'missing: EGL' "$E2E_OUT/tests.log"
