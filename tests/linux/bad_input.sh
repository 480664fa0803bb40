#!/usr/bin/env bash
# Bad input gets one clear line on standard error and exit 1, never a crash: no DISPLAY, a
# display that is not there, an X server without GLX, a window that does not exist, a missing
# picture, a picture size or a count no program can hold. A bad command line gets its reason
# and the usage on standard error, exit 1; -help the usage on standard output, exit 0;
# -version the program's name and version, exit 0, with no display. Unholdable sizes and counts are refused before the
# display is even looked at, so no window flashes; the message names where the number came
# from, the command line or the settings file.
source "$(dirname "$0")/linux_lib.sh"
lt_begin bad_input
lt_start_x 160x120
with_glx=$LT_DISPLAY
lt_plain_data "$E2E_WORK/data" 0000ff 000000 ffffff 5
lt_window 160 120 --gl

# refused WHAT LINE ARGS...: one run ends with exit 1, LINE alone on stderr, nothing on stdout.
refused() {
  local what=$1 line=$2
  shift 2
  lt_run 20 "$@"
  e2e_check_eq "$what: exit code" "$EXIT_CODE" 1
  lt_expect_stderr "$what: stderr" "$PROGRAM_ERR" "$line"
  e2e_check "$what: nothing on stdout" test ! -s "$PROGRAM_OUT"
}

LT_ENV=(-u DISPLAY)
refused "DISPLAY unset" "mirvane: no X display: DISPLAY is not set" -window-id "$WINDOW" -data-dir "$E2E_WORK/data"

absent=4000
while [ -e "/tmp/.X11-unix/X$absent" ] || [ -e "/tmp/.X$absent-lock" ]; do absent=$((absent + 1)); done
LT_ENV=(DISPLAY=":$absent")
refused "no X server" "mirvane: cannot open the X display ':$absent'" -root -data-dir "$E2E_WORK/data"

lt_start_x 160x120 -extension GLX
without_glx=$LT_DISPLAY
refused "no GLX" "mirvane: the X display '$without_glx' has no GLX extension, so no OpenGL" -root -data-dir "$E2E_WORK/data"
export DISPLAY=$with_glx

refused "-window-id of no window" "mirvane: there is no window 0x1ffffffe on this display" \
  -window-id 0x1ffffffe -data-dir "$E2E_WORK/data"
LT_ENV=(XSCREENSAVER_WINDOW=536870910)
refused "XSCREENSAVER_WINDOW of no window" "mirvane: there is no window 0x1ffffffe on this display" \
  -root -data-dir "$E2E_WORK/data"

cp -r "$E2E_WORK/data" "$E2E_WORK/no MUM3"
rm "$E2E_WORK/no MUM3/MUM3.bmp"
refused "a missing picture" "mirvane: cannot read the picture $E2E_WORK/no MUM3/MUM3.bmp: No such file or directory" \
  -window-id "$WINDOW" -data-dir "$E2E_WORK/no MUM3"

# Unholdable sizes and counts: DISPLAY is unset and -window would make a window, so the
# message shows nothing was tried before them.
# ini DIR BACKDROP OVERLAY WALKER WALKERS STRIPS: a copy of the plain data with these settings.
ini() {
  local dir=$E2E_WORK/$1
  cp -r "$E2E_WORK/data" "$dir"
  e2e_ini "$dir" 800 600 "$2" "$3" "$4" "$5" "$6"
}
ini "size 0" 64 0 32 5 72
ini "huge strips" 64 64 32 5 30000000
ini "huge walkers" 64 64 32 178956971 72
for run in "size 0||cannot start the scene: a picture size in $E2E_WORK/size 0/Mirvane.ini is below 1 or too large" \
  "size 0|-walkers 20|cannot start the scene: a picture size in $E2E_WORK/size 0/Mirvane.ini is below 1 or too large" \
  "data|-walkers 178956971|-walkers 178956971: more walkers than memory can hold" \
  "data|--strips 30000000|-strips 30000000: more strips than memory can hold" \
  "huge walkers||the walker count in $E2E_WORK/huge walkers/Mirvane.ini is more than memory can hold" \
  "huge strips||the strip count in $E2E_WORK/huge strips/Mirvane.ini is more than memory can hold"; do
  IFS='|' read -r dir args line <<<"$run"
  LT_ENV=(-u DISPLAY)
  # shellcheck disable=SC2086
  refused "$dir${args:+, $args}" "mirvane: $line" -window -data-dir "$E2E_WORK/$dir" $args
done
# The command line's counts stand in for the file's: the scene runs.
for run in "huge walkers|-walkers 20" "huge strips|-strips 72"; do
  IFS='|' read -r dir args <<<"$run"
  lt_window 160 120 --gl
  # shellcheck disable=SC2086
  lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/$dir" $args
  lt_wait_colour "$WINDOW" 20 "0 0 255" 0 0 16 16
  e2e_check "$dir, $args: the command line's count wins, the scene runs" test $? -eq 0
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$dir, $args: exit code after SIGTERM" "$PROGRAM_PID" 5 0
done

# The command line.
lt_run 10 -help
e2e_check_eq "-help: exit code" "$EXIT_CODE" 0
e2e_check "-help: nothing on stderr" test ! -s "$PROGRAM_ERR"
usage=$(cat "$PROGRAM_OUT")
for option in -window -fullscreen -root -window-id -delay -walkers -strips -fps -data-dir -help -version; do
  e2e_check "-help names $option" grep -q -- "^  $option\b" "$PROGRAM_OUT"
done
e2e_check "-help: -fullscreen covers the monitor under the pointer" \
  grep -q -- "^  -fullscreen       cover the monitor under the pointer" "$PROGRAM_OUT"
lt_run 10 --help
e2e_check "--help: the same usage, exit $EXIT_CODE" test "$EXIT_CODE" = 0 -a "$(cat "$PROGRAM_OUT")" = "$usage"
# The name and the project's version, with no display to ask.
version=$(sed -n 's/^project(Mirvane VERSION \([0-9.]*\) .*/\1/p' "$MIRVANE_ROOT/CMakeLists.txt")
for option in -version --version; do
  LT_ENV=(-u DISPLAY)
  lt_run 10 "$option"
  e2e_check_eq "$option: exit code" "$EXIT_CODE" 0
  e2e_check_eq "$option: one line" "$(cat "$PROGRAM_OUT")" "mirvane $version"
  e2e_check "$option: nothing on stderr" test ! -s "$PROGRAM_ERR"
done

for run in "-bogus|unknown option '-bogus'" "--window-id|option '--window-id' needs a value" \
  "-walkers many|'many' is not a number of walkers" "-delay -1|'-1' is not a frame period in microseconds" \
  "-window-id 0x0|'0x0' is not a window id (hex 0x... or decimal)"; do
  IFS='|' read -r args reason <<<"$run"
  # shellcheck disable=SC2086
  lt_run 10 -data-dir "$E2E_WORK/data" $args
  e2e_check_eq "$args: exit code" "$EXIT_CODE" 1
  e2e_check_eq "$args: the reason first on stderr" "$(head -n 1 "$PROGRAM_ERR")" "mirvane: $reason"
  e2e_check "$args: then the usage" test "$(tail -n +2 "$PROGRAM_ERR")" = "$usage"
  e2e_check "$args: nothing on stdout" test ! -s "$PROGRAM_OUT"
done
LT_ENV=(XSCREENSAVER_WINDOW=junk)
lt_run 10 -root -data-dir "$E2E_WORK/data"
e2e_check_eq "XSCREENSAVER_WINDOW junk: exit code" "$EXIT_CODE" 1
e2e_check_eq "XSCREENSAVER_WINDOW junk: the reason" "$(head -n 1 "$PROGRAM_ERR")" \
  "mirvane: XSCREENSAVER_WINDOW 'junk' is not a window id"
