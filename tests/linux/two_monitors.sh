#!/usr/bin/env bash
# -fullscreen with two monitors side by side (Xorg's dummy driver, 1280x720 each, Xinerama):
# the window covers the monitor that holds the pointer, the picture fitted to that monitor
# and not stretched across both, and leaves the other monitor alone; with no window manager
# and under openbox. A key press ends it.
# The backdrop's upper half is blue and its lower half green, no overlay, no walkers: turned,
# the picture's upper half lies on the window's left and its lower half on the right, so
# blue and green meet in the middle of the monitor covered.
source "$(dirname "$0")/linux_lib.sh"
lt_begin two_monitors
conf=$E2E_WORK/two-monitors.conf
# The same monitor twice; no input devices (xdotool's XTEST ones remain) and no GPU.
cat >"$conf" <<'CONF'
Section "ServerFlags"
  Option "Xinerama" "on"
  Option "AutoAddDevices" "off"
  Option "AutoAddGPU" "off"
  Option "AutoBindGPU" "off"
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750
EndSection
Section "ServerLayout"
  Identifier "two monitors"
  Screen 0 "left" 0 0
  Screen 1 "right" RightOf "left"
EndSection
CONF
# Each monitor a screen of its own, on a device of its own.
for side in left right; do
  cat >>"$conf" <<CONF
Section "Device"
  Identifier "$side"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Screen"
  Identifier "$side"
  Device "$side"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x720"
  EndSubSection
EndSection
CONF
done
lt_start_xorg "$conf"
heads=$(xdpyinfo -ext XINERAMA | grep -E '^ *head #' | tr -s ' ' | tr '\n' ';')
e2e_check_eq "the X server's monitors" "$heads" " head #0: 1280x720 @ 0,0; head #1: 1280x720 @ 1280,0;"
e2e_check_eq "its screen" "$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9x]*\) pixels.*/\1/p')" 2560x720
lt_plain_data "$E2E_WORK/data" 0000ff/00ff00 000000 000000 0

# covers MANAGER POINTER-X LEFT: with the pointer at POINTER-X, the window's picture fills the
# monitor whose left edge is LEFT, from edge to edge (its outer columns, blue on the left and
# green on the right), split in its middle, and the other monitor stays black, up to its
# column at the edge between them.
covers() {
  local manager=$1 left=$3 other=$((1280 - $3))
  local edge=$((left == 0 ? 1280 : 1276))
  xdotool mousemove "$2" 360
  lt_start -fullscreen -data-dir "$E2E_WORK/data"
  e2e_check "$manager, pointer at $2,360: the monitor at $left,0 covered, split in its middle; the other black" \
    lt_wait_colour root 20 \
    "0 0 255" "$left" 0 4 720  "0 0 255" $((left + 580)) 340 40 40 \
    "0 255 0" $((left + 1276)) 0 4 720  "0 255 0" $((left + 660)) 340 40 40 \
    "0 0 0" $((other + 8)) 8 40 40  "0 0 0" $((other + 620)) 340 40 40  "0 0 0" $((other + 1232)) 672 40 40 \
    "0 0 0" "$edge" 0 4 720
  e2e_check_eq "$manager: the cursor is hidden over the window" "$("$MIRVANE_LINUX_TOOLS/read_window" cursor)" blank
  xdotool key space
  lt_expect_exit "$manager: a key press ends it" "$PROGRAM_PID" 2 0
  lt_expect_stderr "$manager: nothing on stderr" "$PROGRAM_ERR" ""
}

covers "no window manager" 1900 1280
covers "no window manager" 300 0
lt_start_wm
covers openbox 1900 1280
covers openbox 300 0
