#!/usr/bin/env bash
# xsecurelock 1.5.1 runs the packaged Mirvane as its saver, on a table of ways to name it:
#   wrapper       XSECURELOCK_SAVER names a script that runs the program with -root
#   program       XSECURELOCK_SAVER names the program itself, as its manual page says
#   xscreensaver  its saver_xscreensaver runs the entry `selected:` numbers in a
#                 ~/.xscreensaver that xscreensaver-settings saved (settings_saved.in) and
#                 mirvane-add-to-xscreensaver added Mirvane to, numbered as xscreensaver
#                 numbers it (saver_xscreensaver counts blank entries too, so a blank one
#                 before Mirvane would show a black screen instead)
# Each time the program's pictures cover the screen within 5 s, with XSCREENSAVER_WINDOW in
# decimal; after SIGTERM to xsecurelock the program is gone within 2 s, and so is every
# process xsecurelock started: no orphan is left.
#
# xsecurelock runs as nobody, as the other daemons do here; it needs no D-Bus or window
# manager, and asks for no password while no key is pressed. saver_xscreensaver looks for
# each entry's program in XSECURELOCK_XSCREENSAVER_PATH; the entry names the program by its
# full path here, so that folder is /.
source "$(dirname "$0")/install_lib.sh"
li_begin xsecurelock_saver
li_plain_package
program=$E2E_WORK/root/usr/libexec/xscreensaver/mirvane
printf '#!/bin/sh\nexec %s -root\n' "$program" >wrapper.sh
chmod 755 wrapper.sh
mkdir home
chown nobody:nogroup home
lt_start_x 640x480
E2E_SCREEN_W=640 E2E_SCREEN_H=480

# lock NAME [NAME=VALUE...]: xsecurelock with those settings, ended by SIGTERM.
lock() {
  local name=$1 started runner locker window tree
  shift
  started=$(date +%s%N)
  li_as_nobody "$@" xsecurelock >"$E2E_OUT/$name.log" 2>&1 &
  runner=$!
  li_record "$runner"
  li_wait_below "$runner" xsecurelock 5 || e2e_die "$name: xsecurelock did not start"
  locker=$FOUND
  if li_wait_hack "$locker" 5; then
    window=$(li_hack_window "$HACK")
    e2e_check "$name: its XSCREENSAVER_WINDOW, in decimal ($window)" grep -qE '^[0-9]+$' <<<"$window"
    li_expect_scene "after xsecurelock started ($name)" "$started"
  else
    e2e_fail "$name: xsecurelock started no mirvane within 5 s; see $E2E_OUT/$name.log"
  fi
  tree=$(li_descendants "$locker" | awk '{ print $1 }')
  e2e_log "$name: xsecurelock's processes: $(li_descendants "$locker" | awk '{ print $2 }' | tr '\n' ' ')"
  kill -TERM "$locker"
  [ -n "$HACK" ] && li_expect_gone "$name: mirvane after SIGTERM to xsecurelock" 2 "$HACK"
  # shellcheck disable=SC2086 # one id a word
  li_expect_gone "$name: xsecurelock and everything it started" 2 "$locker" $tree
  wait "$runner"
  e2e_log "$name: xsecurelock ended with $?"
}

lock wrapper XSECURELOCK_SAVER="$E2E_WORK/wrapper.sh"
lock program XSECURELOCK_SAVER="$program"

cp "$(dirname "$0")/xscreensaver_files/settings_saved.in" home/.xscreensaver
chown nobody:nogroup home/.xscreensaver
li_as_nobody root/usr/bin/mirvane-add-to-xscreensaver >"$E2E_OUT/add.log" 2>&1 ||
  e2e_fail "mirvane-add-to-xscreensaver failed; see $E2E_OUT/add.log"
selected=$(li_entries home/.xscreensaver programs | awk '/"Mirvane"/ { print NR - 1; exit }')
e2e_log "Mirvane is entry $selected of $(li_entries home/.xscreensaver programs | wc -l), as xscreensaver numbers them"
sed -i "s/^mode:.*/mode:\t\tone/; s/^selected:.*/selected:\t$selected/" home/.xscreensaver
cp home/.xscreensaver "$E2E_OUT/xscreensaver.out"
listed=$(li_as_nobody XSECURELOCK_XSCREENSAVER_PATH=/ /usr/libexec/xsecurelock/saver_xscreensaver --list_all_savers 2>&1 |
  awk -v p="$program" 'index($0, p) { print $1 }')
e2e_check_eq "saver_xscreensaver's number for Mirvane" "$listed" "$selected"
lock xscreensaver XSECURELOCK_SAVER=/usr/libexec/xsecurelock/saver_xscreensaver XSECURELOCK_XSCREENSAVER_PATH=/
