#!/usr/bin/env bash
# The real xscreensaver daemon (Debian's xscreensaver and xscreensaver-gl) runs the packaged
# Mirvane: a private HOME whose ~/.xscreensaver lists Mirvane as its only program, through
# the line mirvane-add-to-xscreensaver writes; after `xscreensaver-command -activate` the
# program's pictures cover the screen within 5 s, and after `-deactivate` no mirvane
# process is left within 2 s.
#
# What the daemon needs under Xvfb, as found here:
# - a user other than root: xscreensaver-gfx launches no hack as root ("running as root:
#   not launching hacks"), so the daemon and xscreensaver-command run as nobody (setpriv),
#   with a HOME that nobody owns, and the program and its pictures readable by nobody
#   (the package is unpacked into a folder readable by all);
# - no window manager, D-Bus or session: xscreensaver-systemd ("system bus connection
#   failed") and xscreensaver-auth ("authentication disallowed") complain and are
#   harmless with `lock: False`;
# - Xvfb's GLX: xscreensaver-gl-visual picks the GL visual of the window it makes for a GL:
#   hack, and the hack is launched with XSCREENSAVER_WINDOW naming that window;
# - settings that keep it from getting in the way: `mode: one` and `selected: 0` to run the
#   first (only) program, `splash: False`, `fade: False` and `unfade: False`, and a long
#   `timeout:` so that it blanks only when told to. It reads ~/.xscreensaver again at each
#   activation and answers `xscreensaver-command -version` within about 0.2 s of its start.
# On -deactivate the daemon ends xscreensaver-gfx, which sends the hack SIGTERM; the hack
# is then the child of no one we know, so it counts as gone once it is a zombie.
source "$(dirname "$0")/install_lib.sh"
li_begin xscreensaver_daemon
[ "$MIRVANE_DEB" -nt "$MIRVANE_PROGRAM" ] ||
  e2e_die "$MIRVANE_DEB is missing or older than $MIRVANE_PROGRAM; run scripts/build linux"

# The package as installed, except its pictures: plain ones, so the screen's colour is exact.
dpkg-deb -x "$MIRVANE_DEB" root || e2e_die "cannot unpack $MIRVANE_DEB"
rm root/usr/share/mirvane/*
lt_plain_data root/usr/share/mirvane 30a050 000000 ffffff
backdrop="48 160 80"
chmod -R a+rX root

mkdir home
cat >home/.xscreensaver <<'SETTINGS'
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
timeout:	0:30:00
programs:
SETTINGS
chown -R nobody:nogroup home
as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH="$PATH" HOME="$E2E_WORK/home" DISPLAY="$DISPLAY" "$@"
}

lt_start_x 640x480
E2E_SCREEN_W=640 E2E_SCREEN_H=480
as_nobody root/usr/bin/mirvane-add-to-xscreensaver >"$E2E_OUT/add.log" 2>&1 ||
  e2e_fail "mirvane-add-to-xscreensaver failed; see $E2E_OUT/add.log"
entries=$(sed -n '/^programs:/,$p' home/.xscreensaver | grep -c 'mirvane')
e2e_check_eq "Mirvane's lines in the programs: list" "$entries" 1
cp home/.xscreensaver "$E2E_OUT/xscreensaver-settings.out"

as_nobody xscreensaver -no-splash -verbose >"$E2E_OUT/xscreensaver.log" 2>&1 &
daemon=$!
li_record "$daemon"
for _ in $(seq 1 100); do
  as_nobody xscreensaver-command -version >/dev/null 2>&1 && break
  sleep 0.1
done
as_nobody xscreensaver-command -version >/dev/null 2>&1 || e2e_die "xscreensaver does not answer; see $E2E_OUT/xscreensaver.log"

# The hack's id: a descendant of the daemon (through xscreensaver-gfx) named mirvane, from
# /proc ("PID (NAME) STATE PPID ...").
hack_pid() {
  local parents=" $daemon " pid ppid comm more=1
  while [ "$more" -eq 1 ]; do
    more=0
    while read -r pid comm ppid; do
      if [[ "$parents" == *" $ppid "* && "$parents" != *" $pid "* ]]; then
        parents+="$pid "
        more=1
        [ "$comm" = "(mirvane)" ] && { echo "$pid"; return 0; }
      fi
    done < <(cat /proc/[0-9]*/stat 2>/dev/null | awk '{ print $1, $2, $4 }')
  done
  return 1
}

activated=$(date +%s%N)
as_nobody xscreensaver-command -activate >>"$E2E_OUT/xscreensaver.log" 2>&1 || e2e_fail "xscreensaver-command -activate failed"
hack=""
for _ in $(seq 1 50); do
  hack=$(hack_pid) && break
  sleep 0.1
done
[ -n "$hack" ] || e2e_die "the daemon started no mirvane; see $E2E_OUT/xscreensaver.log"
li_record "$hack"
e2e_log "mirvane is pid $hack: $(tr '\0' ' ' <"/proc/$hack/cmdline")"
e2e_check_eq "its XSCREENSAVER_WINDOW is set" \
  "$(tr '\0' '\n' <"/proc/$hack/environ" | grep -c '^XSCREENSAVER_WINDOW=0x')" 1
if li_wait_screen 5 "$backdrop"; then
  e2e_pass "Mirvane's backdrop covers the screen $(e2e_now_since "$activated") s after -activate"
else
  e2e_fail "Mirvane's backdrop ($backdrop) is not on the whole screen within 5 s; see $E2E_OUT/drawn.png"
fi
e2e_check "mirvane still running" lt_alive "$hack"

deactivated=$(date +%s%N)
as_nobody xscreensaver-command -deactivate >>"$E2E_OUT/xscreensaver.log" 2>&1 || e2e_fail "xscreensaver-command -deactivate failed"
while lt_alive "$hack" && [ $(($(date +%s%N) - deactivated)) -lt 2000000000 ]; do sleep 0.05; done
if lt_alive "$hack"; then
  e2e_fail "mirvane (pid $hack) still running 2 s after -deactivate"
else
  e2e_pass "mirvane gone $(e2e_now_since "$deactivated") s after -deactivate"
fi
e2e_check_eq "mirvane processes left under the daemon" "$(hack_pid)" ""
