# Sourced by the cases here: the Linux program as a user installs it (`cmake --install`, the
# Debian package) and as the daemons and the settings pane run it.
#
# The checks, plain pictures and screenshots are the end-to-end helpers' (their Wine parts
# are not used); X servers, test windows and plain data are the Linux program's cases'
# (lt_start_x, lt_window, lt_plain_data). li_begin makes the case's work folder and arranges
# the clean-up. Each case has an X server of its own, since a daemon grabs the keyboard and
# mouse and the mouse is moved here, which would disturb any other test on a shared one.
# Nothing started here outlives the case: li_end ends every process it recorded, by its id.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../linux/linux_lib.sh"
MIRVANE_LINUX_DIR=${MIRVANE_LINUX_DIR:-$MIRVANE_ROOT/build/linux}
MIRVANE_PROGRAM=$MIRVANE_LINUX_DIR/mirvane
MIRVANE_DEB=${MIRVANE_DEB:-$MIRVANE_LINUX_DIR/mirvane_1.0.0_$(dpkg --print-architecture).deb}
LI_PIDS=()

li_begin() {
  E2E_CASE=$1
  E2E_START_NS=$(date +%s%N)
  E2E_OUT=${E2E_OUT:-$MIRVANE_ROOT/build/linux_install/$E2E_CASE}
  mkdir -p "$E2E_OUT" || e2e_die "no output folder $E2E_OUT"
  rm -f "$E2E_OUT"/*.png "$E2E_OUT"/*.log "$E2E_OUT"/*.out
  trap li_end EXIT
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-install.XXXXXX") || e2e_die "no work folder"
  # Readable by all: the daemon's user reads an install tree from here.
  chmod 755 "$E2E_WORK"
  cd "$E2E_WORK" || e2e_die "no work folder"
  e2e_log "case $E2E_CASE, output in $E2E_OUT"
}

li_end() {
  local status=$? pid
  for pid in "${LI_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${LI_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  lt_stop_x
  e2e_verdict "$status" "logs and screenshots"
}

# li_own_mounts: the rest of the case runs in a mount namespace of its own (the script again,
# under unshare), so what it mounts is seen by it alone and goes with it.
li_own_mounts() {
  [ -n "${LI_OWN_MOUNTS:-}" ] && return 0
  unshare --mount true 2>/dev/null || e2e_die "cannot make a mount namespace (unshare --mount); run as root"
  exec env LI_OWN_MOUNTS=1 unshare --mount --propagation private -- bash "$0"
}

# li_record PID: a process li_end ends if it is still there.
li_record() { LI_PIDS+=("$1"); }

# li_plain_package: the Debian package unpacked into root/, as it installs under /usr, but
# with plain pictures, so the screen's colour is exact (LI_BACKDROP); readable by all, since
# the daemons run it as nobody.
li_plain_package() {
  [ "$MIRVANE_DEB" -nt "$MIRVANE_PROGRAM" ] ||
    e2e_die "$MIRVANE_DEB is missing or older than $MIRVANE_PROGRAM; run scripts/build linux"
  dpkg-deb -x "$MIRVANE_DEB" root || e2e_die "cannot unpack $MIRVANE_DEB"
  rm root/usr/share/mirvane/*
  lt_plain_data root/usr/share/mirvane 30a050 000000 ffffff
  LI_BACKDROP="48 160 80"
  chmod -R a+rX root
}

# li_as_nobody [NAME=VALUE...] COMMAND...: COMMAND as the user nobody (the daemons start no
# hack as root), with HOME the case's home/ (which nobody has to own) and nothing else in
# its environment but PATH, DISPLAY and the NAME=VALUE given.
li_as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH="$PATH" HOME="$E2E_WORK/home" DISPLAY="$DISPLAY" "$@"
}

# li_descendants PID: the processes below PID, "PID NAME" a line, from /proc ("PID (NAME)
# STATE PPID ..."; NAME cut to 15 characters there); zombies too.
li_descendants() {
  local parents=" $1 " pid ppid comm more=1
  while [ "$more" -eq 1 ]; do
    more=0
    while read -r pid ppid comm; do
      if [[ "$parents" == *" $ppid "* && "$parents" != *" $pid "* ]]; then
        parents+="$pid "
        more=1
        echo "$pid $comm"
      fi
    done < <(cat /proc/[0-9]*/stat 2>/dev/null | sed -nE 's/^([0-9]+) \((.*)\) . ([0-9]+) .*/\1 \3 \2/p')
  done
}

# li_wait_below PID NAME SECONDS: waits for a process named NAME below PID; sets FOUND to
# its id and records it.
li_wait_below() {
  local deadline=$(($(date +%s%N) + $3 * 1000000000))
  FOUND=""
  while [ -z "$FOUND" ] && [ "$(date +%s%N)" -lt "$deadline" ]; do
    FOUND=$(li_descendants "$1" | awk -v name="$2" '$2 == name { print $1; exit }')
    [ -n "$FOUND" ] || sleep 0.05
  done
  [ -n "$FOUND" ] || return 1
  li_record "$FOUND"
}

# li_wait_hack PID SECONDS: waits for the program below PID; sets HACK to its id.
li_wait_hack() {
  HACK=""
  li_wait_below "$1" mirvane "$2" || return 1
  HACK=$FOUND
  e2e_log "mirvane is pid $HACK: $(tr '\0' ' ' <"/proc/$HACK/cmdline")"
}

# li_hack_window PID: the XSCREENSAVER_WINDOW in the process's environment.
li_hack_window() { tr '\0' '\n' <"/proc/$1/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p'; }

# li_expect_scene WHEN START: Mirvane's plain backdrop covers the whole screen within 5 s of
# START (a `date +%s%N` reading), and the hack (HACK) is still running then.
li_expect_scene() {
  if li_wait_screen 5 "$LI_BACKDROP"; then
    e2e_pass "Mirvane's backdrop covers the screen $(e2e_now_since "$2") s $1"
  else
    e2e_fail "Mirvane's backdrop ($LI_BACKDROP) is not on the whole screen within 5 s $1; see $E2E_OUT/drawn.png"
  fi
  e2e_check "mirvane still running $1" lt_alive "$HACK"
}

# li_expect_gone WHAT SECONDS PID...: every one of the processes has ended (or is a zombie)
# within SECONDS.
li_expect_gone() {
  local what=$1 start pid left
  start=$(date +%s%N)
  local deadline=$((start + $2 * 1000000000))
  shift 2
  while :; do
    left=""
    for pid in "$@"; do lt_alive "$pid" && left+=" $pid"; done
    [ -z "$left" ] || [ "$(date +%s%N)" -ge "$deadline" ] && break
    sleep 0.02
  done
  if [ -z "$left" ]; then
    e2e_pass "$what: gone in $(e2e_now_since "$start") s"
  else
    e2e_fail "$what: still running after $(e2e_now_since "$start") s:$left"
  fi
}

# li_entries FILE [KEY]: the entries of the resource KEY (programs, or *programs in an
# app-defaults file) one a line, blanks squeezed, as xscreensaver reads and numbers them;
# with no KEY, the names of the file's resources.
li_entries() {
  python3 - "$1" "${2:-}" <<'PY'
import re, sys
text = open(sys.argv[1]).read().replace("\\\n", "")
for line in text.split("\n"):
    m = re.match(r"\s*([^\s:#!][^:]*?)\s*:(.*)", line)
    if not m:
        continue
    if not sys.argv[2]:
        print(m.group(1))
    elif m.group(1) == sys.argv[2]:
        for entry in m.group(2).split("\\n"):
            entry = " ".join(entry.split())
            if entry:
                print(entry)
        break
PY
}

# li_wait_screen SECONDS "R G B": polls screenshots until the nine regions of the screen
# area (E2E_SCREEN_W by E2E_SCREEN_H at 0,0) are all that colour; sets DRAWN_SHOT. The
# last screenshot stays as drawn.png for a look when it never comes.
li_wait_screen() {
  local deadline=$(($(date +%s%N) + $1 * 1000000000)) want=$2 shot region x y colour all
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    shot=$(e2e_shot drawn)
    all=1
    for region in 2,2 50,2 97,2 2,50 50,50 97,50 2,97 50,97 97,97; do
      x=$(( (E2E_SCREEN_W - 24) * ${region%,*} / 100 ))
      y=$(( (E2E_SCREEN_H - 24) * ${region#*,} / 100 ))
      colour=$(e2e_colour "$shot" 24 24 "$x" "$y")
      e2e_near "$colour" "$want" 24 || { all=0; break; }
    done
    if [ "$all" -eq 1 ]; then
      DRAWN_SHOT=$shot
      return 0
    fi
    sleep 0.1
  done
  return 1
}
