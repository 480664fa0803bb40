# Sourced by the cases of the Wayland program under GNOME's compositor: a headless mutter of
# the case's own, with its own D-Bus session bus, PipeWire and WirePlumber in the case's
# runtime folder, driven and read through mutter's D-Bus services by mutter_control.py. The
# rest is wl_lib.sh's (the program, its checks, wl_wait_output with WL_SHOOTER).
#
# What mutter 43 needs here, as found:
# - `mutter --headless --wayland --no-x11 --virtual-monitor WxH`, in a session bus of its
#   own; MUTTER_DEBUG_RESET_IDLETIME=1 lets the tests reset its idle time;
# - screens are read through ScreenCast, one PipeWire stream a monitor, and one frame taken
#   with gst-launch-1.0 (pipewire and wireplumber running in the same runtime folder, PipeWire's
#   socket there before mutter starts, or mutter casts nothing);
# - input comes through RemoteDesktop, whose devices join the seat on their first event,
#   which is lost: throw-away events go first, until a client sees the seat's keyboard,
#   pointer and touch;
# - a window mapped under a pointer that has not moved gets the pointer (wl_pointer.enter)
#   only on the pointer's next event, which goes to nobody: a click then is lost;
# - scale 2 needs a monitor of 2560x1440 (mutter refuses it for 1280x720);
# - virtual monitors added with ScreenCast's RecordVirtual take their size from the stream's
#   reader, which stays while the monitor does.
declare -F wl_begin >/dev/null || source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wl_lib.sh"
WL_MUTTER_CONTROL=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mutter_control.py

# wl_start_mutter WxH [SCALE]: mutter with one monitor of that size (in pixels), at that scale
# (default 1), its input devices on the seat. Sets WL_SOCKET, WL_BUS, WL_COMPOSITOR,
# WL_OUTPUT (the monitor's connector) and WL_SHOOTER.
wl_start_mutter() {
  local size=$1 scale=${2:-1} part
  for part in mutter pipewire wireplumber gst-launch-1.0 dbus-daemon weston-info convert /usr/bin/python3; do
    command -v "$part" >/dev/null 2>&1 || e2e_die "'$part' is missing (scripts/setup installs it)"
  done
  wl_start_bus
  for part in pipewire wireplumber; do
    "${LT_AS[@]}" env "${WL_ENV[@]}" timeout "$LT_X_LIMIT" "$part" </dev/null >>"$E2E_OUT/$part.log" 2>&1 &
    LT_X_PIDS+=("$!")
  done
  # mutter looks for PipeWire once, as it starts.
  wl_until 10000 test -S "$E2E_WORK/runtime/pipewire-0" || e2e_die "PipeWire did not start (see $E2E_OUT/pipewire.log)"
  "${LT_AS[@]}" env "${WL_ENV[@]}" MUTTER_DEBUG_RESET_IDLETIME=1 timeout "$LT_X_LIMIT" \
    mutter --headless --wayland --no-x11 --wayland-display=wayland-mirvane --virtual-monitor "$size" \
    </dev/null >>"$E2E_OUT/mutter.log" 2>&1 &
  LT_X_PIDS+=("$!")
  wl_wait_socket "$!" 20 || e2e_die "mutter did not start (see $E2E_OUT/mutter.log)"
  WL_COMPOSITOR=$(wl_child "${LT_X_PIDS[-1]}")
  wl_set_environment
  lt_tool mutter_control '^ready' "${LT_AS[@]}" env "${WL_ENV[@]}" /usr/bin/python3 "$WL_MUTTER_CONTROL"
  MUTTER_IN=$TOOL_IN
  MUTTER_OUT=$TOOL_OUT
  wl_until 10000 wl_mutter_seat_ready || e2e_die "mutter's seat never got the input devices"
  wl_mutter outputs || e2e_die "mutter names no monitor"
  WL_OUTPUT=${ANSWER%%:*}
  if [ "$scale" != 1 ]; then
    wl_mutter scale "$WL_OUTPUT" "$scale" || e2e_die "mutter did not take scale $scale"
    wl_mutter outputs
  fi
  WL_SHOOTER=wl_mutter_shot
  e2e_log "mutter (pid $WL_COMPOSITOR) on $WL_SOCKET: $ANSWER"
}

# wl_mutter COMMAND...: one mutter_control command (see there); ANSWER is its answer.
wl_mutter() {
  wl_ask "$MUTTER_IN" "$MUTTER_OUT" "$@" || return 1
  e2e_log "mutter: $* ${ANSWER:+-> $ANSWER}"
}

# Whether a client sees a keyboard, a pointer and a touch screen on the seat; throw-away
# events for the missing devices otherwise, away from where any window will be.
wl_mutter_seat_ready() {
  local seat
  seat=$(wl_as weston-info 2>/dev/null | grep 'capabilities:')
  [[ $seat == *keyboard* && $seat == *pointer* && $seat == *touch* ]] && return 0
  [[ $seat == *keyboard* ]] || wl_ask "$MUTTER_IN" "$MUTTER_OUT" key Shift_L
  [[ $seat == *pointer* ]] || wl_ask "$MUTTER_IN" "$MUTTER_OUT" by 1 0
  [[ $seat == *touch* ]] || wl_ask "$MUTTER_IN" "$MUTTER_OUT" touch 0 0
  return 1
}

# wl_mutter_shot NAME OUTPUT: one frame of the monitor (its connector) as NAME.ppm in the
# output folder, in its own pixels; prints its path (the file is empty when it failed).
wl_mutter_shot() {
  local file=$E2E_OUT/$1.ppm png=$E2E_WORK/home/shot.png
  rm -f "$png" "$file"
  if wl_ask "$MUTTER_IN" "$MUTTER_OUT" node "$2" >>"$E2E_OUT/gst.log"; then
    wl_as timeout 10 gst-launch-1.0 -q pipewiresrc path="$ANSWER" num-buffers=3 ! videoconvert ! \
      pngenc snapshot=true ! filesink location="$png" >>"$E2E_OUT/gst.log" 2>&1 ||
      echo "gst-launch-1.0 for node $ANSWER: exit $?" >>"$E2E_OUT/gst.log"
    [ -s "$png" ] && convert "$png" -alpha off "$file" 2>>"$E2E_OUT/gst.log"
  fi
  echo "$file"
}
