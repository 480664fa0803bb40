# Sourced by the test, run and bench scripts: an X server and a Wine prefix of our own.
#   mirvane_start_x        starts Xvfb on a free display unless DISPLAY already has one
#   mirvane_prepare_prefix makes (once) a prefix whose default desktop is a virtual one,
#                          where the display mode can change, with crash dialogs off
#   mirvane_stop           ends what mirvane_start_x and the prefix left running
# Processes are ended only by the ids we started, never by name.

MIRVANE_ROOT=${MIRVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$MIRVANE_ROOT/build/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
MIRVANE_DESKTOP_SIZE=${MIRVANE_DESKTOP_SIZE:-1024x768}
MIRVANE_XVFB_PID=""

mirvane_start_x() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in $(seq 90 190); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${MIRVANE_DESKTOP_SIZE}x24" -nolisten tcp >/dev/null 2>&1 &
    MIRVANE_XVFB_PID=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 "$MIRVANE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$MIRVANE_XVFB_PID" 2>/dev/null
    MIRVANE_XVFB_PID=""
  done
  echo "wine_env: could not start Xvfb" >&2
  return 1
}

mirvane_prepare_prefix() {
  if [ ! -f "$WINEPREFIX/.mirvane-ready" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$MIRVANE_DESKTOP_SIZE" /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.mirvane-ready"
  fi
}

mirvane_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$MIRVANE_XVFB_PID" ]; then
    kill "$MIRVANE_XVFB_PID" 2>/dev/null || true
    wait "$MIRVANE_XVFB_PID" 2>/dev/null || true
    MIRVANE_XVFB_PID=""
  fi
}
