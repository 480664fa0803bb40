#!/usr/bin/env bash
# `cmake --install build/linux --prefix P` lays out exactly the files of layout.txt under P,
# with those modes even under a umask of 077 (the folders follow the umask, as CMake makes
# them); each is the build's or the source's own; the .desktop runs the program at P with
# --root, also when another install into another prefix runs at the same time; and the idle
# mode's autostart entry runs P's mirvane-wayland -idle.
source "$(dirname "$0")/install_lib.sh"
li_begin layout
here=$(cd "$(dirname "$0")" && pwd)
prefix=$E2E_WORK/prefix
(umask 077 && cmake --install "$MIRVANE_LINUX_DIR" --prefix "$prefix") >"$E2E_OUT/install.log" 2>&1 ||
  e2e_die "cmake --install failed; see $E2E_OUT/install.log"

got=$(cd "$prefix" && find . -type f -printf '%m %P\n' | sort)
e2e_check_eq "files and modes" "$got" "$(sort "$here/layout.txt")"

package=$MIRVANE_ROOT/package/linux
while read -r installed source; do
  e2e_check "$installed is $source" cmp -s "$prefix/$installed" "$source"
done <<LIST
bin/mirvane-add-to-xscreensaver $package/mirvane-add-to-xscreensaver
share/xscreensaver/config/mirvane.xml $package/mirvane.xml
share/man/man6/mirvane.6 $package/mirvane.6
share/man/man1/mirvane-add-to-xscreensaver.1 $package/mirvane-add-to-xscreensaver.1
share/doc/mirvane/copyright $package/copyright
share/mirvane/Mirvane.ini $MIRVANE_LINUX_DIR/Mirvane.ini
share/mirvane/background.bmp $MIRVANE_LINUX_DIR/background.bmp
share/mirvane/background2.bmp $MIRVANE_LINUX_DIR/background2.bmp
share/mirvane/MUM1.bmp $MIRVANE_LINUX_DIR/MUM1.bmp
share/mirvane/MUM4.bmp $MIRVANE_LINUX_DIR/MUM4.bmp
LIST

desktop=$prefix/share/applications/screensavers/mirvane.desktop
e2e_check_eq "the .desktop's Exec" "$(sed -n 's/^Exec=//p' "$desktop")" "$prefix/libexec/xscreensaver/mirvane --root"
e2e_check_eq "the .desktop's TryExec" "$(sed -n 's/^TryExec=//p' "$desktop")" "$prefix/libexec/xscreensaver/mirvane"
e2e_check_eq "the .desktop's Categories" "$(sed -n 's/^Categories=//p' "$desktop")" "Screensaver;"
autostart=$prefix/share/mirvane/mirvane-idle.desktop
e2e_check_eq "the autostart entry's Exec" "$(sed -n 's/^Exec=//p' "$autostart")" "$prefix/bin/mirvane-wayland -idle 240"
e2e_check_eq "the autostart entry's TryExec" "$(sed -n 's/^TryExec=//p' "$autostart")" "$prefix/bin/mirvane-wayland"

# Installs into two prefixes at once, twenty times over: each has its own .desktop, naming
# its own prefix.
wrong=""
for round in $(seq 1 20); do
  cmake --install "$MIRVANE_LINUX_DIR" --prefix "$E2E_WORK/at-once/$round-a" >>"$E2E_OUT/at-once.log" 2>&1 &
  first=$!
  cmake --install "$MIRVANE_LINUX_DIR" --prefix "$E2E_WORK/at-once/$round-b" >>"$E2E_OUT/at-once.log" 2>&1 &
  second=$!
  wait "$first" || wrong+=" $round-a (failed)"
  wait "$second" || wrong+=" $round-b (failed)"
done
for at in "$E2E_WORK"/at-once/*; do
  exec_line=$(sed -n 's/^Exec=//p' "$at/share/applications/screensavers/mirvane.desktop" 2>/dev/null)
  [ "$exec_line" = "$at/libexec/xscreensaver/mirvane --root" ] || wrong+=" ${at##*/} ($exec_line)"
done
e2e_check_eq "installs into two prefixes at once whose .desktop is missing or names another" "$wrong" ""
