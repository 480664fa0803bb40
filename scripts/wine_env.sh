# Sourced by the test, run and bench scripts: an X server and a Wine prefix of our own.
#   mirvane_start_x        starts Xvfb on a free display of its choosing; the caller's DISPLAY
#                          (a desktop's) is never used, so that tests and benchmarks started
#                          there neither open windows on it nor send it keys
#   mirvane_prepare_prefix makes (once) a prefix whose default desktop is a virtual one,
#                          where the display mode can change, with crash dialogs off, and
#                          gives that desktop the size MIRVANE_DESKTOP_SIZE on every run
#   mirvane_stop           ends what mirvane_start_x and the prefix left running
# Processes are ended only by the ids we started, never by name.

MIRVANE_ROOT=${MIRVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$MIRVANE_ROOT/build/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
MIRVANE_DESKTOP_SIZE=${MIRVANE_DESKTOP_SIZE:-1024x768}
MIRVANE_XVFB_PID=""

# An X server a script of ours started is handed down in MIRVANE_OWN_DISPLAY, and reused
# while it answers: scripts/test starts one for all the Wine cases it runs.
mirvane_start_x() {
  if [ -n "${MIRVANE_OWN_DISPLAY:-}" ] && DISPLAY=$MIRVANE_OWN_DISPLAY xdpyinfo >/dev/null 2>&1; then
    export DISPLAY=$MIRVANE_OWN_DISPLAY
    return 0
  fi
  local file deadline=$((SECONDS + 20))
  file=$(mktemp "${TMPDIR:-/tmp}/mirvane-display.XXXXXX") || return 1
  # Xvfb picks the first free display and writes its number once it takes connections.
  Xvfb -displayfd 9 -screen 0 "${MIRVANE_DESKTOP_SIZE}x24" -nolisten tcp 9>"$file" >/dev/null 2>&1 &
  MIRVANE_XVFB_PID=$!
  until grep -q '^[0-9]' "$file" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$MIRVANE_XVFB_PID" 2>/dev/null; then
      rm -f "$file"
      mirvane_stop_x
      echo "wine_env: could not start Xvfb" >&2
      return 1
    fi
    sleep 0.05
  done
  export DISPLAY=":$(head -n 1 "$file")"
  export MIRVANE_OWN_DISPLAY=$DISPLAY
  rm -f "$file"
}

# The prefix is marked ready only once wineboot and every setting took; a prefix left
# unready by a failed run is made again.
mirvane_prepare_prefix() {
  if [ ! -f "$WINEPREFIX/.mirvane-ready" ]; then
    mkdir -p "$WINEPREFIX" || return 1
    wineboot -i >/dev/null 2>&1 || { echo "wine_env: wineboot could not make $WINEPREFIX" >&2; return 1; }
    mirvane_reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default || return 1
    mirvane_reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 || return 1
    wineserver -w
    touch "$WINEPREFIX/.mirvane-ready" || return 1
  fi
  # Runs of one prefix may want other sizes; the registry file tells, without starting Wine,
  # whether this one is set already.
  if [ "$(mirvane_desktop_size)" != "$MIRVANE_DESKTOP_SIZE" ]; then
    mirvane_reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$MIRVANE_DESKTOP_SIZE" || return 1
    wineserver -w
  fi
}

# mirvane_reg KEY ARGS...: `wine reg add`, saying what failed.
mirvane_reg() {
  wine reg add "$@" /f >/dev/null 2>&1 && return 0
  echo "wine_env: could not set $1 $3 in $WINEPREFIX" >&2
  return 1
}

# The virtual desktop's size as the prefix's user.reg holds it (written when the prefix's
# wineserver goes idle).
mirvane_desktop_size() {
  awk '/^\[/ { inside = ($1 == "[Software\\\\Wine\\\\Explorer\\\\Desktops]") }
       inside && /^"Default"=/ { sub(/^"Default"="/, ""); sub(/"$/, ""); print; exit }' \
    "$WINEPREFIX/user.reg" 2>/dev/null
}

mirvane_stop_x() {
  if [ -n "$MIRVANE_XVFB_PID" ]; then
    kill "$MIRVANE_XVFB_PID" 2>/dev/null || true
    wait "$MIRVANE_XVFB_PID" 2>/dev/null || true
    MIRVANE_XVFB_PID=""
    # Its display number is free again, and may soon be another server's.
    unset MIRVANE_OWN_DISPLAY
  fi
}

mirvane_stop() {
  wineserver -k >/dev/null 2>&1 || true
  mirvane_stop_x
}
