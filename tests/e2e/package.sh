#!/usr/bin/env bash
# The download package: `--target package` writes Mirvane-<version>-win32.zip, whose one top
# folder holds exactly the program, its settings, the six pictures and README.txt, each the
# build's own; unpacked, the saver runs from that folder and a key ends it with 1.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin package

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$MIRVANE_WIN32_DIR/CMakeCache.txt")
[ -n "$version" ] || e2e_die "no project version in $MIRVANE_WIN32_DIR/CMakeCache.txt"
top=Mirvane-$version-win32
zip=$MIRVANE_WIN32_DIR/$top.zip
# The package must be written by this build, not left from an earlier one.
touch "$E2E_WORK/before"
cmake --build "$MIRVANE_WIN32_DIR" --target package >"$E2E_OUT/package.log" 2>&1 ||
  e2e_die "building the package failed; see $E2E_OUT/package.log"
e2e_check "$top.zip written by this build" test "$zip" -nt "$E2E_WORK/before"

files="Mirvane.scr Mirvane.ini background.bmp background2.bmp MUM1.bmp MUM2.bmp MUM3.bmp MUM4.bmp README.txt"
# The top folder's own entry, if the archive has one, is no file.
listing=$(cmake -E tar tf "$zip" | grep -vx "$top/" | sort | tr '\n' ' ')
want=$(for f in $files; do echo "$top/$f"; done | sort | tr '\n' ' ')
e2e_check_eq "files in the package" "$listing" "$want"

mkdir "$E2E_WORK/unpacked"
(cd "$E2E_WORK/unpacked" && cmake -E tar xf "$zip") || e2e_die "cannot unpack $zip"
install=$E2E_WORK/unpacked/$top
for f in $files; do
  from=$MIRVANE_WIN32_DIR/$f
  [ "$f" = README.txt ] && from=$MIRVANE_ROOT/package/README.txt
  e2e_check "$f in the package is the build's own" cmp -s "$install/$f" "$from"
done

e2e_hold_desktop
e2e_probe setcursor 400 300
e2e_start "$install" /s
e2e_wait_started 40 || e2e_fail "the saver did not start: $STARTED_MISSING"
e2e_check_eq "window size" "$(e2e_get window.size)" 800x600
sleep 1.5
e2e_check "still running 1.5 s after the first frame" e2e_running "$SAVER_PID"
e2e_expect_screen "the unpacked saver's screen" "$(e2e_shot running)"

e2e_key space
e2e_expect_exit "exit code after a key press" "$SAVER_PID" 15 1
e2e_expect_mode "display mode after the run" 1024x768
