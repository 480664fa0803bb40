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
li_plain_package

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

lt_start_x 640x480
E2E_SCREEN_W=640 E2E_SCREEN_H=480
li_as_nobody root/usr/bin/mirvane-add-to-xscreensaver >"$E2E_OUT/add.log" 2>&1 ||
  e2e_fail "mirvane-add-to-xscreensaver failed; see $E2E_OUT/add.log"
entries=$(sed -n '/^programs:/,$p' home/.xscreensaver | grep -c 'mirvane')
e2e_check_eq "Mirvane's lines in the programs: list" "$entries" 1
cp home/.xscreensaver "$E2E_OUT/xscreensaver-settings.out"

li_as_nobody xscreensaver -no-splash -verbose >"$E2E_OUT/xscreensaver.log" 2>&1 &
li_record "$!"
li_wait_below "$!" xscreensaver 5 || e2e_die "xscreensaver did not start; see $E2E_OUT/xscreensaver.log"
daemon=$FOUND
for _ in $(seq 1 100); do
  li_as_nobody xscreensaver-command -version >/dev/null 2>&1 && break
  sleep 0.1
done
li_as_nobody xscreensaver-command -version >/dev/null 2>&1 || e2e_die "xscreensaver does not answer; see $E2E_OUT/xscreensaver.log"

activated=$(date +%s%N)
li_as_nobody xscreensaver-command -activate >>"$E2E_OUT/xscreensaver.log" 2>&1 || e2e_fail "xscreensaver-command -activate failed"
li_wait_hack "$daemon" 5 || e2e_die "the daemon started no mirvane; see $E2E_OUT/xscreensaver.log"
e2e_check "its XSCREENSAVER_WINDOW, in hex ($(li_hack_window "$HACK"))" grep -qE '^0x[0-9a-fA-F]+$' <<<"$(li_hack_window "$HACK")"
li_expect_scene "after -activate" "$activated"

li_as_nobody xscreensaver-command -deactivate >>"$E2E_OUT/xscreensaver.log" 2>&1 || e2e_fail "xscreensaver-command -deactivate failed"
li_expect_gone "mirvane after -deactivate" 2 "$HACK"
e2e_check_eq "mirvane processes left under the daemon" "$(li_descendants "$daemon" | awk '$2 == "mirvane"')" ""
