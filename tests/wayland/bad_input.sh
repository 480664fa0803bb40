#!/usr/bin/env bash
# Bad input gets one clear line on standard error and exit 1, never a crash: no compositor to
# connect to, a missing picture. A bad command line, including the X11 program's -root and
# -window-id, which mean nothing here, and an idle time that is not whole seconds, gets
# its reason and the usage on standard error, exit 1; -help the usage on standard output, exit 0.
source "$(dirname "$0")/wl_lib.sh"
wl_begin bad_input sway
wl_start_sway 320x240
lt_plain_data "$E2E_WORK/data" 0000ff 000000 ffffff 5

# refused WHAT LINE ARGS...: one run ends with exit 1, LINE alone on stderr, nothing on stdout.
refused() {
  local what=$1 line=$2
  shift 2
  wl_start "$@"
  lt_wait_exit "$PROGRAM_PID" 20
  e2e_check_eq "$what: exit code" "$EXIT_CODE" 1
  lt_expect_stderr "$what: stderr" "$PROGRAM_ERR" "$line"
  e2e_check "$what: nothing on stdout" test ! -s "$PROGRAM_OUT"
}

LT_ENV=(WAYLAND_DISPLAY=wayland-absent)
refused "WAYLAND_DISPLAY names no compositor" \
  "mirvane-wayland: cannot connect to the Wayland compositor 'wayland-absent': No such file or directory" \
  -fullscreen -data-dir "$E2E_WORK/data"
refused "-display names no compositor" \
  "mirvane-wayland: cannot connect to the Wayland compositor 'wayland-absent': No such file or directory" \
  -display wayland-absent -data-dir "$E2E_WORK/data"
# Without WAYLAND_DISPLAY a client tries wayland-0; here a runtime folder without one.
mkdir -m 700 "$E2E_WORK/empty" && chown "$WL_USER:$WL_GROUP" "$E2E_WORK/empty"
LT_ENV=(-i PATH="$WL_PATH" HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/empty")
lt_start -data-dir "$E2E_WORK/data"
lt_wait_exit "$PROGRAM_PID" 20
e2e_check_eq "WAYLAND_DISPLAY unset and no wayland-0: exit code" "$EXIT_CODE" 1
lt_expect_stderr "WAYLAND_DISPLAY unset and no wayland-0: stderr" "$PROGRAM_ERR" \
  "mirvane-wayland: no Wayland compositor: WAYLAND_DISPLAY is not set and wayland-0 does not answer"

cp -r "$E2E_WORK/data" "$E2E_WORK/no MUM3"
rm "$E2E_WORK/no MUM3/MUM3.bmp"
refused "a missing picture" "mirvane-wayland: cannot read the picture $E2E_WORK/no MUM3/MUM3.bmp: No such file or directory" \
  -fullscreen -data-dir "$E2E_WORK/no MUM3"

# The command line.
wl_start -help
lt_wait_exit "$PROGRAM_PID" 10
e2e_check_eq "-help: exit code" "$EXIT_CODE" 0
e2e_check "-help: nothing on stderr" test ! -s "$PROGRAM_ERR"
usage=$(cat "$PROGRAM_OUT")
e2e_check_eq "-help: the usage's first line" "$(head -n 1 "$PROGRAM_OUT")" "usage: mirvane-wayland [option...]"
for option in -window -fullscreen -idle -delay -walkers -strips -fps -data-dir -display -help; do
  e2e_check "-help names $option" grep -q -- "^  $option\b" "$PROGRAM_OUT"
done
for option in -root -window-id; do
  e2e_check "-help does not name $option" test -z "$(grep -- "$option" "$PROGRAM_OUT")"
done
wl_start --help
lt_wait_exit "$PROGRAM_PID" 10
e2e_check "--help: the same usage, exit $EXIT_CODE" test "$EXIT_CODE" = 0 -a "$(cat "$PROGRAM_OUT")" = "$usage"

for run in "-bogus|unknown option '-bogus'" "-root|unknown option '-root'" \
  "--window-id 0x10|unknown option '--window-id'" "--delay|option '--delay' needs a value" \
  "-walkers many|'many' is not a number of walkers" "-delay -1|'-1' is not a frame period in microseconds" \
  "-idle 0|-idle '0': the idle time is a whole number of seconds from 1 to 86400" \
  "-idle 5m|-idle '5m': the idle time is a whole number of seconds from 1 to 86400" \
  "-idle|option '-idle' needs a value"; do
  IFS='|' read -r args reason <<<"$run"
  # shellcheck disable=SC2086
  wl_start -data-dir "$E2E_WORK/data" $args
  lt_wait_exit "$PROGRAM_PID" 10
  e2e_check_eq "$args: exit code" "$EXIT_CODE" 1
  e2e_check_eq "$args: the reason first on stderr" "$(head -n 1 "$PROGRAM_ERR")" "mirvane-wayland: $reason"
  e2e_check "$args: then the usage" test "$(tail -n +2 "$PROGRAM_ERR")" = "$usage"
  e2e_check "$args: nothing on stdout" test ! -s "$PROGRAM_OUT"
done
