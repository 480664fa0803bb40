# Sourced by the cases of the Wayland program under KDE's compositor: a headless KWin of the
# case's own, with its own D-Bus session bus, read back with kwin_shot.py, driven with
# fake_input (keys, pointer, touch) and kscreen-doctor (outputs). The rest is wl_lib.sh's
# (the program, its checks, wl_wait_output with WL_SHOOTER).
#
# What KWin 5.27 needs here, as found:
# - /usr/bin/kwin_wayland carries a file capability (cap_sys_resource) that this kind of
#   machine refuses to grant, so a copy of it runs; `--virtual --no-lockscreen`, with
#   --scale and --output-count as a case asks;
# - KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 offers org_kde_kwin_fake_input to any client, and
#   KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 lets any client read the screen;
# - the seat has a pointer only while a fake input client is connected: fake_input stays for
#   the whole case;
# - kscreen-doctor talks to KWin in process (KSCREEN_BACKEND_INPROCESS=1) over Wayland
#   (QT_QPA_PLATFORM=wayland). Virtual outputs take no DPMS: `kscreen-doctor --dpms off`
#   never returns and they go on showing frames, so no case here can switch one off;
# - where a client hides the pointer, the screen (and its screenshots) shows a small copy of
#   the frame at the pointer's place instead of nothing.
declare -F wl_begin >/dev/null || source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wl_lib.sh"
WL_KWIN_SHOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/kwin_shot.py

# wl_start_kwin WxH [KWIN-ARGS...]: KWin with virtual outputs of that logical size (Virtual-0
# first), its fake input connected. Sets WL_SOCKET, WL_BUS, WL_COMPOSITOR, WL_OUTPUT
# (Virtual-0) and WL_SHOOTER.
wl_start_kwin() {
  local size=$1 part
  shift
  for part in kwin_wayland kscreen-doctor dbus-daemon dbus-send weston-info /usr/bin/python3; do
    command -v "$part" >/dev/null 2>&1 || e2e_die "'$part' is missing (scripts/setup installs it)"
  done
  [ -x "$MIRVANE_WL_TOOLS/fake_input" ] || e2e_die "$MIRVANE_WL_TOOLS/fake_input is missing; build it with scripts/build"
  cp "$(command -v kwin_wayland)" "$E2E_WORK/kwin_wayland" && chmod 755 "$E2E_WORK/kwin_wayland" ||
    e2e_die "no copy of kwin_wayland"
  wl_start_bus
  "${LT_AS[@]}" env "${WL_ENV[@]}" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    timeout "$LT_X_LIMIT" "$E2E_WORK/kwin_wayland" --virtual --width "${size%x*}" --height "${size#*x}" \
    --socket wayland-mirvane --no-lockscreen "$@" </dev/null >>"$E2E_OUT/kwin.log" 2>&1 &
  LT_X_PIDS+=("$!")
  wl_wait_socket "$!" 20 || e2e_die "KWin did not start (see $E2E_OUT/kwin.log)"
  WL_COMPOSITOR=$(wl_child "${LT_X_PIDS[-1]}")
  wl_set_environment
  wl_until 20000 wl_as dbus-send --session --dest=org.kde.KWin.ScreenShot2 /org/kde/KWin/ScreenShot2 \
    org.freedesktop.DBus.Peer.Ping || e2e_die "KWin offers no screenshots (see $E2E_OUT/kwin.log)"
  lt_tool fake_input '^ready' "${LT_AS[@]}" env "${WL_ENV[@]}" "$MIRVANE_WL_TOOLS/fake_input"
  KWIN_INPUT_IN=$TOOL_IN
  KWIN_INPUT_OUT=$TOOL_OUT
  KWIN_INPUT_PID=$TOOL_PID
  WL_OUTPUT=Virtual-0
  WL_SHOOTER=wl_kwin_shot
  e2e_log "KWin (pid $WL_COMPOSITOR) on $WL_SOCKET: $(wl_kwin_outputs)"
}

# wl_kwin_input COMMAND...: one fake_input command (see there), once KWin has had it.
wl_kwin_input() {
  wl_ask "$KWIN_INPUT_IN" "$KWIN_INPUT_OUT" "$@" || return 1
  e2e_log "input: $*"
}

# wl_kwin_input_end: fake_input disconnected, and with it the seat's pointer, which a
# client then no longer sees.
wl_kwin_input_end() {
  exec {KWIN_INPUT_IN}>&-
  wl_until 5000 wl_kwin_no_pointer || e2e_die "the seat kept its pointer once fake_input went"
}
wl_kwin_no_pointer() {
  ! lt_alive "$KWIN_INPUT_PID" && wl_as weston-info 2>/dev/null | grep -q 'capabilities:' &&
    ! wl_as weston-info 2>/dev/null | grep 'capabilities:' | grep -q pointer
}

# wl_kscreen ARGS...: kscreen-doctor against the case's KWin, its answer in the log.
wl_kscreen() {
  wl_as env QT_QPA_PLATFORM=wayland KSCREEN_BACKEND_INPROCESS=1 timeout 20 kscreen-doctor "$@" \
    2>>"$E2E_OUT/kscreen.log"
}

# wl_kwin_outputs: the outputs in use as KWin tells them, "NAME:WxH@SCALE" each (the mode's
# pixels), by name.
wl_kwin_outputs() {
  wl_kscreen -j | python3 -c '
import json, sys
for output in sorted(json.load(sys.stdin)["outputs"], key=lambda o: o["name"]):
    if output["enabled"]:
        mode = next(m for m in output["modes"] if m["id"] == output["currentModeId"])
        print("%s:%dx%d@%g" % (output["name"], mode["size"]["width"], mode["size"]["height"], output["scale"]))
' | tr '\n' ' ' | sed 's/ $//'
}

# wl_kwin_shot NAME OUTPUT: the output (by name) in its own pixels as NAME.ppm in the output
# folder; prints its path (the file is missing when it failed).
wl_kwin_shot() {
  local file=$E2E_WORK/home/$1.ppm
  rm -f "$file" "$E2E_OUT/$1.ppm"
  wl_as /usr/bin/python3 "$WL_KWIN_SHOT" "$2" "$file" 2>>"$E2E_OUT/kwin_shot.log" && mv "$file" "$E2E_OUT/$1.ppm"
  echo "$E2E_OUT/$1.ppm"
}
