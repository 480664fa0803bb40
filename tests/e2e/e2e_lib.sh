# Sourced by every end-to-end case: drives the real Mirvane.scr under Wine and looks at the
# result through probe.exe (windows, message boxes, display mode, cursor) and screenshots.
#
# A case script calls e2e_begin first; it finds the builds, reuses the X server scripts/test
# started or starts one of its own (never the caller's display: a case run from a desktop
# leaves it alone), prepares the prefix, waits for it to go idle and arranges the clean-up. Checks record a
# failure and go on, so one run shows every broken expectation; e2e_end (run on exit) sets
# the exit status. Nothing started here can outlive the case: every Wine program runs under
# `timeout`, and the clean-up ends what is left by its process id or with wineserver -k.

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
MIRVANE_ROOT=${MIRVANE_ROOT:-$(cd "$E2E_LIB_DIR/../.." && pwd)}
MIRVANE_WIN32_DIR=${MIRVANE_WIN32_DIR:-$MIRVANE_ROOT/build/win32}
E2E_PROBE=$MIRVANE_WIN32_DIR/tests/e2e/probe.exe
E2E_SKIP=77             # CTest's SKIP_RETURN_CODE for these cases
E2E_RUN_LIMIT=${E2E_RUN_LIMIT:-60}   # seconds any one Wine program may live
E2E_SCREEN_W=800        # the default Mirvane.ini's mode; cases with another set their own
E2E_SCREEN_H=600

E2E_FAILURES=0
E2E_PIDS=()             # background Wine programs of this case (their `timeout` wrappers)
E2E_WORK=""
E2E_CASE=""
E2E_START_NS=$(date +%s%N)
E2E_DESKTOP_COLOUR="-1 -1 -1"
E2E_T0=$SECONDS

e2e_log() { printf '[%5.1fs] %s\n' "$(e2e_now_since "$E2E_START_NS")" "$*"; }

# Seconds (with decimals) since a `date +%s%N` reading.
e2e_now_since() { echo "$(( $(date +%s%N) - $1 ))" | awk '{ printf "%.2f\n", $1 / 1e9 }'; }

e2e_fail() {
  E2E_FAILURES=$((E2E_FAILURES + 1))
  echo "FAIL - $*"
}

e2e_pass() { echo "ok   - $*"; }

# e2e_check_eq WHAT ACTUAL EXPECTED
e2e_check_eq() {
  if [ "$2" = "$3" ]; then e2e_pass "$1: $2"; else e2e_fail "$1: got '$2', want '$3'"; fi
}

# e2e_check WHAT COMMAND...: passes when the command succeeds.
e2e_check() {
  local what=$1
  shift
  if "$@"; then e2e_pass "$what"; else e2e_fail "$what"; fi
}

# Ends the case at once (a precondition failed); the clean-up still runs.
e2e_die() {
  e2e_fail "$*"
  exit 1
}

e2e_begin() {
  E2E_CASE=$1
  E2E_START_NS=$(date +%s%N)
  local missing=""
  [ -f "$MIRVANE_WIN32_DIR/Mirvane.scr" ] || missing="$MIRVANE_WIN32_DIR/Mirvane.scr"
  [ -f "$E2E_PROBE" ] || missing="$missing $E2E_PROBE"
  if [ -n "$missing" ]; then
    echo "SKIPPED: $E2E_CASE needs the Windows build; not found:$missing"
    echo "         build it with 'scripts/build win32' (or set MIRVANE_WIN32_DIR)"
    exit "$E2E_SKIP"
  fi
  local tool
  for tool in wine wineserver Xvfb xdotool import convert timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $E2E_CASE needs '$tool' (scripts/setup installs it)"; exit "$E2E_SKIP"; }
  done

  # shellcheck source=../../scripts/wine_env.sh
  source "$MIRVANE_ROOT/scripts/wine_env.sh"
  trap e2e_end EXIT
  mirvane_start_x || e2e_die "no X server"
  mirvane_prepare_prefix || e2e_die "no Wine prefix"
  # A case before this one may still be ending; the desktop reopens at its registry size
  # (1024x768) only once the prefix has gone idle.
  timeout 60 wineserver -w || { e2e_log "prefix busy after 60 s; ending it"; wineserver -k; }

  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-e2e.XXXXXX")
  E2E_OUT=${E2E_OUT:-$MIRVANE_ROOT/build/e2e/$E2E_CASE}
  mkdir -p "$E2E_OUT" || e2e_die "no output folder $E2E_OUT"
  rm -f "$E2E_OUT"/*.png "$E2E_OUT"/*.log "$E2E_OUT"/*.out
  # Started from a folder without pictures, so finding them proves the program used its path.
  cd "$E2E_WORK" || e2e_die "no work folder"
  e2e_log "case $E2E_CASE on DISPLAY=$DISPLAY, prefix $WINEPREFIX, output in $E2E_OUT"
}

e2e_end() {
  local status=$?
  local pid leftovers=0
  for pid in "${E2E_PIDS[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      leftovers=1
      kill -TERM "$pid" 2>/dev/null   # timeout passes it on to the Wine program
    fi
  done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  if [ "$E2E_FAILURES" -ne 0 ] && [ -n "$E2E_CASE" ]; then
    # What the X server shows at the end, to tell a missing window from a wrong picture.
    xwininfo -root -tree >"$E2E_OUT/xwindows.txt" 2>&1
  fi
  # Whatever a failed case left in the prefix (a box nobody dismissed, a changed mode) must
  # not reach the next case.
  if [ "$leftovers" -ne 0 ] || [ "$E2E_FAILURES" -ne 0 ] || [ "$status" -ne 0 ]; then
    wineserver -k >/dev/null 2>&1
  fi
  timeout 30 wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1
  # Our own X server, if this case had to start one, goes too.
  if [ -n "${MIRVANE_XVFB_PID:-}" ]; then mirvane_stop; fi
  e2e_verdict "$status" "screenshots and logs"
}

# e2e_verdict STATUS WHAT: the end of every case, its own and the Linux programs' alike, once
# what it started is gone: the work folder removed, then skipped when it was ending with
# E2E_SKIP, FAILED (saying where WHAT is) when a check failed or it was ending with another
# STATUS than 0, else passed.
e2e_verdict() {
  [ -n "${E2E_WORK:-}" ] && rm -rf "$E2E_WORK"
  trap - EXIT
  [ "$1" -eq "$E2E_SKIP" ] && exit "$E2E_SKIP"
  if [ "$E2E_FAILURES" -ne 0 ] || [ "$1" -ne 0 ]; then
    echo "$E2E_CASE: FAILED ($E2E_FAILURES failed checks) after $((SECONDS - E2E_T0)) s; $2 in $E2E_OUT"
    exit 1
  fi
  echo "$E2E_CASE: passed in $((SECONDS - E2E_T0)) s"
  exit 0
}

# --- install folders ------------------------------------------------------------------

# e2e_install DIR: a fresh install folder as a user has it: the program, its settings file
# and the six pictures, nothing else.
e2e_install() {
  local dir=$1 f
  mkdir -p "$dir"
  for f in Mirvane.scr Mirvane.ini background.bmp background2.bmp MUM1.bmp MUM2.bmp MUM3.bmp MUM4.bmp; do
    cp "$MIRVANE_WIN32_DIR/$f" "$dir/" || e2e_die "cannot copy $f from $MIRVANE_WIN32_DIR"
  done
}

# e2e_ini DIR WIDTH HEIGHT BACKDROP OVERLAY WALKER COUNT STRIPS: the seven lines, with the
# line ends a Windows editor writes.
e2e_ini() {
  local dir=$1
  shift
  printf '%s\r\n' "$@" >"$dir/Mirvane.ini"
}

# e2e_plain_bmp FILE SIZE RRGGBB [BOTTOM]: a square 24-bit bitmap of one colour (or with
# its lower half in BOTTOM, RRGGBB) with the 54-byte header the program skips. Written by
# hand so the layout does not hang on a converter's defaults (rows are padded to 4 bytes,
# which sizes that are multiples of 4 never need).
e2e_plain_bmp() {
  local file=$1 size=$2 colour=$3
  python3 - "$file" "$size" "$colour" "${4:-$3}" <<'PY'
import struct, sys
path, size, top, bottom = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
def row_of(colour):
    r, g, b = (int(colour[i:i + 2], 16) for i in (0, 2, 4))
    row = bytes((b, g, r)) * size
    return row + b"\0" * (-len(row) % 4)
# Rows are stored bottom first.
pixels = row_of(bottom) * (size // 2) + row_of(top) * (size - size // 2)
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
with open(path, "wb") as out:
    out.write(header + info + pixels)
PY
}

# e2e_plain_install DIR BACKDROP OVERLAY WALKER [WALKERS]: an install whose pictures are
# each one colour (RRGGBB; 000000 is fully transparent), so screen colours are exact.
# Backdrop and overlay are 64 pixels, walkers 32; WALKERS defaults to 0.
e2e_plain_install() {
  local dir=$1
  e2e_install "$dir"
  e2e_plain_bmp "$dir/background.bmp" 64 "$2"
  e2e_plain_bmp "$dir/background2.bmp" 64 "$3"
  local n
  for n in 1 2 3 4; do e2e_plain_bmp "$dir/MUM$n.bmp" 32 "$4"; done
  e2e_ini "$dir" 800 600 64 64 32 "${5:-0}" 72
}

# --- Wine programs ----------------------------------------------------------------------

# e2e_start DIR ARGS...: starts DIR/Mirvane.scr in the background; sets SAVER_PID (the
# timeout wrapper, whose exit status is the program's). Output goes to the case's folder.
E2E_STARTS=0
e2e_start() {
  local dir=$1
  shift
  E2E_STARTS=$((E2E_STARTS + 1))
  timeout "$E2E_RUN_LIMIT" wine "$dir/Mirvane.scr" "$@" >"$E2E_OUT/saver$E2E_STARTS.log" 2>&1 &
  SAVER_PID=$!
  E2E_PIDS+=("$SAVER_PID")
  e2e_log "started Mirvane.scr $* (pid $SAVER_PID)"
}

e2e_running() { kill -0 "$1" 2>/dev/null; }

# e2e_wait_exit PID SECONDS: waits for the program to end; sets EXIT_CODE to its exit
# code, or to "running" when it has not ended in time (it is then left running).
e2e_wait_exit() {
  local pid=$1 deadline=$((SECONDS + $2))
  while e2e_running "$pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  if e2e_running "$pid"; then
    EXIT_CODE=running
    return 1
  fi
  wait "$pid"
  EXIT_CODE=$?
  [ "$EXIT_CODE" -eq 124 ] && EXIT_CODE="killed after ${E2E_RUN_LIMIT} s"
  e2e_log "pid $pid ended: $EXIT_CODE"
  return 0
}

# e2e_expect_exit WHAT PID SECONDS CODE: the program ends within SECONDS with CODE.
e2e_expect_exit() {
  e2e_wait_exit "$2" "$3"
  e2e_check_eq "$1" "$EXIT_CODE" "$4"
}

# e2e_probe ARGS...: runs probe.exe in the prefix; its "key=value" lines go to PROBE_OUT.
e2e_probe() {
  local started
  started=$(e2e_now_since "$E2E_START_NS")
  PROBE_OUT=$(timeout 60 wine "$E2E_PROBE" "$@" 2>>"$E2E_OUT/probe.log" | tr -d '\r')
  printf '%s\n' "--- probe $* (${started} s to $(e2e_now_since "$E2E_START_NS") s)" "$PROBE_OUT" >>"$E2E_OUT/probe.log"
  [ -n "$PROBE_OUT" ]
}

# e2e_get KEY: the value of KEY in the last probe's output.
e2e_get() { sed -n "s/^$1=//p" <<<"$PROBE_OUT" | head -n 1; }

# Keeps a Windows program alive in the prefix, so the virtual desktop stays open after
# the saver ends: a desktop that closes reopens at 1024x768 and would hide a mode the saver
# failed to restore.
e2e_hold_desktop() {
  local ready=$E2E_OUT/holder.out deadline=$((SECONDS + 30))
  timeout "$E2E_RUN_LIMIT" wine "$E2E_PROBE" mode sleep $((E2E_RUN_LIMIT * 1000)) >"$ready" 2>&1 &
  E2E_HOLDER=$!
  E2E_PIDS+=("$E2E_HOLDER")
  # It has joined the desktop once it has read the display mode.
  until grep -q '^mode=' "$ready" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] && e2e_running "$E2E_HOLDER" || e2e_die "the desktop holder did not start"
    sleep 0.05
  done
  # The prefix's desktop must be on this X server; when another run uses the same prefix
  # from its own X server, every program of this case joins that desktop instead.
  until xwininfo -root -tree 2>/dev/null | grep -q 'Wine desktop'; do
    [ "$SECONDS" -lt "$deadline" ] ||
      e2e_die "the Wine desktop of $WINEPREFIX is not on DISPLAY=$DISPLAY: is another run using this prefix?"
    sleep 0.1
  done
  # The desktop's own colour, which shows before the saver draws.
  local shot colour
  for _ in $(seq 1 40); do
    shot=$(e2e_shot desktop)
    colour=$(e2e_colour "$shot" 40 40 492 364)
    if [ -n "$colour" ] && e2e_not_black "$colour"; then break; fi
    sleep 0.05
  done
  E2E_DESKTOP_COLOUR=$colour
  e2e_log "desktop colour $E2E_DESKTOP_COLOUR"
}

# e2e_expect_mode WHAT WxH: the display mode (EnumDisplaySettings and the screen metrics).
e2e_expect_mode() {
  e2e_probe mode
  e2e_check_eq "$1" "$(e2e_get mode) $(e2e_get screen)" "$2 $2"
}


# --- screenshots ------------------------------------------------------------------------

# e2e_shot NAME: a screenshot of the whole X screen into the case's folder; prints the file.
e2e_shot() {
  local file=$E2E_OUT/$1.png
  import -window root "$file" 2>>"$E2E_OUT/import.log" || e2e_log "screenshot $1 failed"
  echo "$file"
}

# e2e_colour FILE W H X Y: the region's average colour as "R G B" (0 to 255).
e2e_colour() {
  local hex
  hex=$(convert "$1" -crop "$2x$3+$4+$5" +repage -scale '1x1!' -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p')
  [ -n "$hex" ] && echo "$((16#${hex:0:2})) $((16#${hex:2:2})) $((16#${hex:4:2}))"
}

# e2e_near "R G B" "R G B" TOLERANCE: every channel within TOLERANCE.
e2e_near() {
  awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { split(a, x, " "); split(b, y, " ");
    for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > t || x[i] == "") exit 1 } }'
}

# e2e_not_black "R G B": some channel is clearly lit.
e2e_not_black() {
  awk -v a="$1" 'BEGIN { split(a, x, " "); exit !(x[1] + x[2] + x[3] >= 24) }'
}

# e2e_expect_screen LABEL SHOT [R G B]: nine regions over the saver's screen (E2E_SCREEN_W
# by E2E_SCREEN_H), at its edges and in its middle, are each of the colour given (within
# 24 a channel) or, with none given, lit.
e2e_expect_screen() {
  local label=$1 shot=$2 want=${3:-} region x y colour
  for region in 2,2 50,2 97,2 2,50 50,50 97,50 2,97 50,97 97,97; do
    x=$(( (E2E_SCREEN_W - 24) * ${region%,*} / 100 ))
    y=$(( (E2E_SCREEN_H - 24) * ${region#*,} / 100 ))
    colour=$(e2e_colour "$shot" 24 24 "$x" "$y")
    if [ -n "$want" ]; then
      e2e_check "$label: $want at $x,$y ($colour)" e2e_near "$colour" "$want" 24
    else
      e2e_check "$label: lit at $x,$y ($colour)" e2e_not_black "$colour"
    fi
  done
}

# e2e_expect_spread W H FIRST COMMAND...: the walkers of a scene drawn W by H pixels all stand
# at its centre in the first frame, and spread out from there. FIRST is the bounding box
# "W H X Y" of what is not the backdrop in the first frame seen (at DRAWN_NS); COMMAND,
# given the seconds since then, prints that box for the frame on screen now, and is called
# 2 and 4 s after DRAWN_NS. The sizes scale with the scene: a walker is W/25 by H/12.5, and
# they walk about W/16 pixels a second across and H/16 up or down, turning now and then.
e2e_expect_spread() {
  local sw=$1 sh=$2 w h x y previous_w previous_h t
  read -r w h x y <<<"$3"
  shift 3
  # At first all of them stand on one another. The box may be a little larger: the first
  # frame seen can be a few tenths of a second late.
  e2e_check "walkers at the centre in the first frame (box ${w}x${h}+$x+$y)" \
    test "${w:-0}" -gt 0 -a $((x * 10)) -ge $((sw * 4)) -a $(((x + w) * 10)) -le $((sw * 6)) \
    -a $((y * 60)) -ge $((sh * 23)) -a $(((y + h) * 60)) -le $((sh * 37))
  previous_w=$w
  previous_h=$h
  for t in 2 4; do
    e2e_sleep_until_drawn_plus "$t"
    read -r w h x y <<<"$("$@" "$t")"
    e2e_log "walkers at $(e2e_since_drawn) s: ${w}x${h}+$x+$y"
    e2e_check "walkers spread wider after ${t} s (${previous_w}x${previous_h} to ${w}x${h})" \
      test "${w:-0}" -gt $((previous_w + sw * 3 / 40)) -a "${h:-0}" -gt $((previous_h + sh / 15))
    # Spreading from the centre: the box stays around it.
    e2e_check "spread centred on the scene's middle after ${t} s (box ${w}x${h}+$x+$y)" \
      test $(((x + w / 2 - sw / 2) ** 2)) -le $(((sw / 10) ** 2)) -a $(((y + h / 2 - sh / 2) ** 2)) -le $(((sw / 10) ** 2))
    previous_w=$w
    previous_h=$h
  done
  e2e_check "walkers reach at least $((sw * 3 / 16)) pixels from the centre across, $((sh / 6)) up or down" \
    test "$w" -ge $((sw * 3 / 8)) -a "$h" -ge $((sh / 3))
}

# e2e_wait_drawn SECONDS [R G B]: polls screenshots until the saver's first frames are on
# screen: the middle of its screen shows the colour given (within 40 a channel), or, with
# none given, is lit and no longer the Wine desktop's own colour. Sets DRAWN_SHOT and
# DRAWN_NS (when that screenshot was taken).
e2e_wait_drawn() {
  local deadline=$((SECONDS + $1)) want=${2:-} shot colour
  while [ "$SECONDS" -lt "$deadline" ]; do
    DRAWN_NS=$(date +%s%N)
    shot=$(e2e_shot drawn)
    colour=$(e2e_colour "$shot" 40 40 $((E2E_SCREEN_W / 2 - 20)) $((E2E_SCREEN_H / 2 - 20)))
    if [ -n "$colour" ]; then
      if { [ -n "$want" ] && e2e_near "$colour" "$want" 40; } ||
         { [ -z "$want" ] && e2e_not_black "$colour" && ! e2e_near "$colour" "$E2E_DESKTOP_COLOUR" 12; }; then
        DRAWN_SHOT=$shot
        e2e_log "first frame seen (centre $colour)"
        return 0
      fi
    fi
    sleep 0.05
  done
  return 1
}

# e2e_wait_started SECONDS [R G B]: waits, within SECONDS in all, until the saver's start-up
# is done as a user sees it: its first frames on screen (as e2e_wait_drawn, of the colour
# given) and its window shown and topmost, which it becomes only after it is first shown.
# The window's facts, read once that holds or when the time is up, stay in PROBE_OUT for
# the caller to judge. Fails, saying why in STARTED_MISSING, when no frame or no shown
# window came.
e2e_wait_started() {
  local deadline=$((SECONDS + $1)) left
  STARTED_MISSING=""
  e2e_wait_drawn "$1" "${2:-}" || STARTED_MISSING="nothing drawn within $1 s"
  left=$((deadline - SECONDS))
  [ "$left" -ge 1 ] || left=1
  e2e_probe window $((left * 1000))
  if [ "$(e2e_get window)" != present ] || [ "$(e2e_get window.visible)" != 1 ]; then
    STARTED_MISSING="${STARTED_MISSING:+$STARTED_MISSING; }no visible window of class Mirvane"
  fi
  [ -z "$STARTED_MISSING" ]
}

# Seconds since DRAWN_NS.
e2e_since_drawn() { e2e_now_since "$DRAWN_NS"; }

# e2e_timed_shot NAME: a screenshot, with when it was taken: SHOT_AT is the middle of the
# capture in seconds since DRAWN_NS, SHOT_SPAN how long the capture took.
e2e_timed_shot() {
  local before after
  before=$(e2e_since_drawn)
  SHOT=$(e2e_shot "$1")
  after=$(e2e_since_drawn)
  SHOT_AT=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.2f", (a + b) / 2 }')
  SHOT_SPAN=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.2f", b - a }')
}

# e2e_sleep_until_drawn_plus SECONDS: sleeps until that long after DRAWN_NS.
e2e_sleep_until_drawn_plus() {
  local left
  left=$(awk -v t="$1" -v e="$(e2e_since_drawn)" 'BEGIN { d = t - e; if (d < 0) d = 0; printf "%.2f", d }')
  sleep "$left"
}

# e2e_key KEYS...: key presses through the X server, as a user makes them.
e2e_key() { xdotool key "$@"; }
