#!/usr/bin/env bash
# -fullscreen on outputs scaled as HiDPI laptops scale them, under GNOME's and KDE's
# compositors: the program's buffers have the output's own pixels and are shown at its
# logical size (at a buffer scale, or through a viewport where KWin offers a fractional
# scale), as its trace of its own requests (WAYLAND_DEBUG) shows; the screen, read back in
# its pixels, is covered by the backdrop with the overlay in its middle. Then the scale
# changes while it runs, and the buffers follow. Each compositor is first seen at each
# scale. Backdrop pure blue, overlay pure red, no walkers.
source "$(dirname "$0")/mutter_lib.sh"
source "$(dirname "$0")/kwin_lib.sh"
wl_begin scales python3
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

# scaled_to SCALE: the compositor puts the output at that scale, and says so.
scaled_to() {
  case $compositor in
    mutter) wl_mutter scale "$WL_OUTPUT" "$1" ;;
    KWin) wl_kscreen "output.$WL_OUTPUT.scale.$1" >>"$E2E_OUT/kscreen.log" ;;
  esac
  wl_until 5000 listed_at "$1" || e2e_die "$compositor lists $listed, not $WL_OUTPUT at $pixels and scale $1"
}
listed_at() {
  case $compositor in
    mutter) wl_ask "$MUTTER_IN" "$MUTTER_OUT" outputs; listed=$ANSWER ;;
    KWin) listed=$(wl_kwin_outputs) ;;
  esac
  [ "$listed" = "$WL_OUTPUT:$pixels@$1" ]
}

# shown_as "W H SW SH": the last buffer committed is W x H pixels, shown at SW x SH.
shown_as() {
  local last
  read -ra last <<<"$(wl_commits "$PROGRAM_ERR" last)"
  [ "${last[0]:-} ${last[1]:-} ${last[3]:-} ${last[4]:-}" = "$1" ]
}

# drawn_at WHAT "W H SW SH": within 5 s buffers of W x H pixels shown at SW x SH, and the
# output covered by the backdrop in its W x H pixels, the overlay in its middle.
drawn_at() {
  local w h box
  read -r w h _ <<<"$2"
  e2e_check "$1: buffers of $w x $h shown at ${2#* * }, within 5 s (the last: $(wl_commits "$PROGRAM_ERR" last))" \
    wl_until 5000 shown_as "$2"
  e2e_check "$1: the backdrop covers all $w x $h pixels" wl_wait_output 20 "0 0 255" "$WL_OUTPUT" "$w" "$h"
  box=$("$MIRVANE_LINUX_TOOLS/read_window" "$DRAWN_SHOT" box 0000ff)
  e2e_check "$1: overlay box $box, want $(lt_overlay_box "$w" "$h")" lt_box_near "$box" "$(lt_overlay_box "$w" "$h")"
}

# pointer_at X,Y|none: the pointer pushed into the top left corner, then moved X, Y from
# there; or, on KWin, no pointer on the seat.
pointer_at() {
  local input=wl_kwin_input
  [ "$compositor" = mutter ] && input=wl_mutter
  if [ "$1" = none ]; then
    wl_kwin_input_end
  else
    $input by -10000 -10000 && $input by "${1%,*}" "${1#*,}"
  fi
}

# Where the pointer rests, in logical pixels: a scale change leaves 0,0 at 0,0 (but KWin
# shows a small copy of the frame at a hidden pointer, over the corner the checks read, so
# there the seat has no pointer), and moves any other place to where the new scale puts the
# same pixel (KWin's pointer goes from 639,359 to 479,269 seen from the surface, mutter's
# likewise): no move of the user's, so the saver stays.
#  compositor  pixels     scale  shown      then  shown      pointer
while read -r compositor pixels scale shown then shown_then pointer <&3; do
  [[ $compositor == \#* ]] && continue
  w=${pixels%x*} h=${pixels#*x}
  case $compositor in
    mutter) wl_start_mutter "$pixels" "$scale" ;;
    KWin) wl_start_kwin "$(awk -v w="$w" -v h="$h" -v s="$scale" 'BEGIN { printf "%dx%d", w / s, h / s }')" --scale "$scale" ;;
  esac
  wl_until 5000 listed_at "$scale" || e2e_die "$compositor lists $listed, not $WL_OUTPUT at $pixels and scale $scale"
  pointer_at "$pointer" || e2e_die "$compositor: the pointer did not move"
  LT_ENV=(WAYLAND_DEBUG=1)
  wl_start -fullscreen -data-dir "$E2E_WORK/data"
  wl_wait_output 20 "0 0 255" "$WL_OUTPUT" "$w" "$h" || e2e_die "$compositor at $scale: the backdrop never covered the output"
  # A fifth of the fade in, so the overlay shows.
  e2e_sleep_until_drawn_plus 1.8
  drawn_at "$compositor at $scale" "$w $h ${shown/x/ }"
  if [ "$then" != - ]; then
    scaled_to "$then"
    e2e_check "$compositor from $scale to $then: still running 1 s on" wl_stays 1000
    drawn_at "$compositor from $scale to $then while running" "$w $h ${shown_then/x/ }"
  fi
  wl_acks_kept "$compositor at $scale"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$compositor at $scale: exit code after SIGTERM" "$PROGRAM_PID" 5 0
  wl_end_compositor
done 3<<'TABLE'
mutter      2560x1440  2      1280x720   1     2560x1440  0,0
KWin        2560x1440  2      1280x720   -     -          640,360
KWin        1920x1080  1.5    1280x720   2     960x540    none
mutter      2560x1440  2      1280x720   1     2560x1440  640,360
KWin        1920x1080  1.5    1280x720   2     960x540    640,360
TABLE
