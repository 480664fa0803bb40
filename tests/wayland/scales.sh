#!/usr/bin/env bash
# -fullscreen on outputs scaled as HiDPI laptops scale them, under GNOME's and KDE's
# compositors: the program's buffers have the output's own pixels and are shown at its
# logical size, 1280x720 (at a buffer scale of 2, or through a viewport where KWin offers a
# fractional scale), as its trace of its own requests (WAYLAND_DEBUG) shows; the screen,
# read back in its pixels, is covered by the backdrop with the overlay in its middle. Each
# compositor is first seen at that scale. Backdrop pure blue, overlay pure red, no walkers.
source "$(dirname "$0")/mutter_lib.sh"
source "$(dirname "$0")/kwin_lib.sh"
wl_begin scales python3
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

# shown_as W H: the last buffer committed is W x H pixels, shown at 1280x720.
shown_as() {
  local last
  read -ra last <<<"$(wl_commits "$PROGRAM_ERR" last)"
  [ "${last[0]:-} ${last[1]:-} ${last[3]:-} ${last[4]:-}" = "$1 $2 1280 720" ]
}

#        compositor  scale  pixels
while read -r compositor scale pixels; do
  w=${pixels%x*} h=${pixels#*x}
  case $compositor in
    mutter) wl_start_mutter 2560x1440 "$scale"; wl_mutter outputs; listed=$ANSWER ;;
    KWin) wl_start_kwin 1280x720 --scale "$scale"; listed=$(wl_kwin_outputs) ;;
  esac
  [ "$listed" = "$WL_OUTPUT:$pixels@$scale" ] || e2e_die "$compositor lists $listed, not $WL_OUTPUT at $pixels and scale $scale"
  LT_ENV=(WAYLAND_DEBUG=1)
  wl_start -fullscreen -data-dir "$E2E_WORK/data"
  e2e_check "$compositor at $scale: the backdrop covers all ${pixels} pixels" wl_wait_output 20 "0 0 255" "$WL_OUTPUT" "$w" "$h"
  # A fifth of the fade in, so the overlay shows.
  e2e_sleep_until_drawn_plus 1.8
  box=$("$MIRVANE_LINUX_TOOLS/read_window" "$($WL_SHOOTER overlay "$WL_OUTPUT")" box 0000ff)
  e2e_check "$compositor at $scale: overlay box $box, want $(lt_overlay_box "$w" "$h")" lt_box_near "$box" "$(lt_overlay_box "$w" "$h")"
  e2e_check "$compositor at $scale: buffers of $w x $h shown at 1280x720 (the last: '$(wl_commits "$PROGRAM_ERR" last)')" \
    shown_as "$w" "$h"
  wl_acks_kept "$compositor at $scale"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$compositor at $scale: exit code after SIGTERM" "$PROGRAM_PID" 5 0
  wl_end_compositor
done <<'TABLE'
mutter       2      2560x1440
KWin         2      2560x1440
KWin         1.5    1920x1080
TABLE
