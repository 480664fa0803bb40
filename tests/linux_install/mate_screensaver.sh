#!/usr/bin/env bash
# MATE screensaver 1.26 runs the packaged Mirvane from the package's own .desktop: with
# `mode single` and `themes ['screensavers-mirvane']`, after `mate-screensaver-command
# --activate` the program's pictures cover the screen within 5 s, and it runs with
# XSCREENSAVER_WINDOW naming the daemon's window; after `--deactivate` it is gone within 2 s.
#
# What the daemon needs under Xvfb, as found here:
# - a user other than root, as xscreensaver does (see xscreensaver_daemon.sh), with a HOME
#   of that user's, where dconf keeps the settings gsettings writes;
# - a D-Bus session bus (dbus-run-session), which mate-screensaver-command talks to and which
#   starts dconf's service; no system bus or session manager: the daemon's warning about
#   org.gnome.SessionManager is harmless;
# - the .desktop in applications/screensavers/ of a folder on XDG_DATA_DIRS (its theme id is
#   then screensavers-mirvane), and the program in one of the folders it runs hacks from,
#   such as /usr/libexec/xscreensaver: it ignores a hack named by any other path. The case
#   runs in a mount namespace of its own, where a folder holding only a link to the unpacked
#   program stands in for /usr/libexec/xscreensaver (the link, so the program still finds
#   its pictures beside the unpacked root); nothing outside the case sees it;
# - `lock-enabled false` and `idle-activation-enabled false`, so it blanks only when told to
#   and asks for no password; NO_AT_BRIDGE=1 keeps GTK from starting the accessibility bus.
# On --deactivate the daemon sends the hack SIGTERM and reaps it.
source "$(dirname "$0")/install_lib.sh"
li_own_mounts
li_begin mate_screensaver
li_plain_package
desktop=root/usr/share/applications/screensavers/mirvane.desktop
e2e_check_eq "the package's .desktop runs" "$(sed -n 's/^Exec=//p' "$desktop")" "/usr/libexec/xscreensaver/mirvane --root"
mkdir hacks
ln -s "$E2E_WORK/root/usr/libexec/xscreensaver/mirvane" hacks/mirvane
mount --bind hacks /usr/libexec/xscreensaver || e2e_die "cannot stand in for /usr/libexec/xscreensaver"

mkdir home
chown nobody:nogroup home
cat >session.sh <<'SESSION'
# In the bus dbus-run-session starts: the settings, then the daemon, staying in front.
echo "$DBUS_SESSION_BUS_ADDRESS" >"$HOME/bus"
gsettings set org.mate.screensaver mode single &&
  gsettings set org.mate.screensaver themes "['screensavers-mirvane']" &&
  gsettings set org.mate.screensaver lock-enabled false &&
  gsettings set org.mate.screensaver idle-activation-enabled false || exit 1
exec mate-screensaver --no-daemon --debug
SESSION

lt_start_x 640x480
E2E_SCREEN_W=640 E2E_SCREEN_H=480
li_as_nobody NO_AT_BRIDGE=1 XDG_DATA_DIRS="$E2E_WORK/root/usr/share:/usr/share" \
  dbus-run-session -- sh "$E2E_WORK/session.sh" >"$E2E_OUT/mate-screensaver.log" 2>&1 &
li_record "$!"
li_wait_below "$!" dbus-run-sessio 5 || e2e_die "dbus-run-session did not start; see $E2E_OUT/mate-screensaver.log"
session=$FOUND
# mate_command ARGS...: mate-screensaver-command on the session's bus.
mate_command() {
  li_as_nobody DBUS_SESSION_BUS_ADDRESS="$(cat home/bus 2>/dev/null)" mate-screensaver-command "$@"
}
for _ in $(seq 1 100); do
  mate_command --query >/dev/null 2>&1 && break
  lt_alive "$session" || break
  sleep 0.1
done
mate_command --query >"$E2E_OUT/query.log" 2>&1 || e2e_die "mate-screensaver does not answer; see $E2E_OUT/mate-screensaver.log"
# dbus-run-session leaves its bus and its command behind when it is ended itself: the
# clean-up ends those two as well.
daemon=$(li_descendants "$session" | awk '$2 == "mate-screensave" { print $1; exit }')
bus=$(li_descendants "$session" | awk '$2 == "dbus-daemon" { print $1; exit }')
[ -n "$daemon" ] && [ -n "$bus" ] || e2e_die "no mate-screensaver or bus under dbus-run-session"
li_record "$daemon"
li_record "$bus"

activated=$(date +%s%N)
mate_command --activate >>"$E2E_OUT/query.log" 2>&1 || e2e_fail "mate-screensaver-command --activate failed"
li_wait_hack "$daemon" 5 || e2e_die "the daemon started no mirvane; see $E2E_OUT/mate-screensaver.log"
e2e_check "its XSCREENSAVER_WINDOW, in hex ($(li_hack_window "$HACK"))" grep -qE '^0x[0-9a-fA-F]+$' <<<"$(li_hack_window "$HACK")"
li_expect_scene "after --activate" "$activated"

mate_command --deactivate >>"$E2E_OUT/query.log" 2>&1 || e2e_fail "mate-screensaver-command --deactivate failed"
li_expect_gone "mirvane after --deactivate" 2 "$HACK"
e2e_check_eq "mirvane processes left under the daemon" "$(li_descendants "$daemon" | awk '$2 == "mirvane"')" ""

# Everything the session started ends with the daemon: the bus and the services it started.
started=$(li_descendants "$session" | awk '{ print $1 }')
e2e_log "the session's processes: $(li_descendants "$session" | awk '{ print $2 }' | tr '\n' ' ')"
kill -TERM "$daemon"
# shellcheck disable=SC2086 # one id a word
li_expect_gone "the session after SIGTERM to mate-screensaver" 5 "$session" $started
