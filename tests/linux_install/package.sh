#!/usr/bin/env bash
# The Debian package, build/linux/mirvane_1.0.0_ARCH.deb (ARCH as dpkg names this
# machine's): lintian finds no error and no warning in it; its control fields name a
# section, a maintainer and the shared libraries it needs; it holds exactly the install
# layout (layout.txt) under /usr, owned by root, with the manual pages and the changelog
# compressed; and unpacked into a temporary root, its X11 program run with no --data-dir
# finds that root's pictures and shows them (the Wayland program's case `packaged` does the
# same for mirvane-wayland).
source "$(dirname "$0")/install_lib.sh"
li_begin package
[ "$MIRVANE_DEB" -nt "$MIRVANE_PROGRAM" ] ||
  e2e_die "$MIRVANE_DEB is missing or older than $MIRVANE_PROGRAM; run scripts/build linux"

lintian --fail-on error,warning "$MIRVANE_DEB" >"$E2E_OUT/lintian.log" 2>&1
e2e_check_eq "lintian's exit status (its report: $E2E_OUT/lintian.log)" "$?" 0
e2e_check_eq "lintian's errors and warnings" "$(grep -E '^(E|W):' "$E2E_OUT/lintian.log")" ""

field() { dpkg-deb -f "$MIRVANE_DEB" "$1"; }
e2e_check_eq "Package and Version" "$(field Package) $(field Version)" "mirvane 1.0.0"
e2e_check_eq "Architecture" "$(field Architecture)" "$(dpkg --print-architecture)"
e2e_check_eq "Section" "$(field Section)" x11
e2e_check "a Maintainer with an address" grep -qE '^.+ <[^ ]+@[^ ]+>$' <<<"$(field Maintainer)"
depends=$(field Depends)
for library in libc6 libx11-6 libxinerama1 libglx0 libopengl0 libegl1 libwayland-client0 libwayland-egl1 libsystemd0 \
  libxkbcommon0; do
  e2e_check "Depends names $library ($depends)" grep -qE "(^|, )$library( |,|$)" <<<"$depends"
done

want=$(sed -E 's#(man/man[0-9]/.*)$#\1.gz#; s#^([0-9]+) #\1 root/root ./usr/#' "$(dirname "$0")/layout.txt"
  echo "644 root/root ./usr/share/doc/mirvane/changelog.gz")
got=$(dpkg-deb -c "$MIRVANE_DEB" | awk '$1 !~ /^d/ { print $1, $2, $6 }' |
  sed -E 's/^-rwxr-xr-x/755/; s/^-rw-r--r--/644/')
e2e_check_eq "files, modes and owners" "$(sort <<<"$got")" "$(sort <<<"$want")"
e2e_check_eq "folders not 755 root/root" \
  "$(dpkg-deb -c "$MIRVANE_DEB" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')" ""

dpkg-deb -x "$MIRVANE_DEB" root || e2e_die "cannot unpack $MIRVANE_DEB"
for program in libexec/xscreensaver/mirvane bin/mirvane-wayland; do
  e2e_check_eq "symbol and comment sections left in $program" \
    "$(readelf -SW "root/usr/$program" | grep -oE '\.(symtab|comment)\>' | sort -u | tr '\n' ' ')" ""
done
backdrop=$(e2e_colour root/usr/share/mirvane/background.bmp 256 256 0 0)
e2e_log "the packaged backdrop's mean colour: $backdrop"

lt_start_x 640x480
lt_window 400 300 --gl
E2E_SCREEN_W=400 E2E_SCREEN_H=300
# From a folder with no pictures, so finding them proves it looked beside itself.
mkdir elsewhere
(cd elsewhere && exec "$E2E_WORK/root/usr/libexec/xscreensaver/mirvane" --window-id "$WINDOW") \
  >"$E2E_OUT/mirvane.log" 2>&1 &
saver=$!
li_record "$saver"
started=$(date +%s%N)
# Its first frames: the backdrop over the whole window, before the overlay has faded far in,
# awaited rather than judged from the first screenshot that shows anything.
while [ $(($(date +%s%N) - started)) -lt 10000000000 ] && lt_alive "$saver"; do
  shot=$(e2e_shot drawn)
  colour=$(e2e_colour "$shot" 400 300 0 0)
  e2e_near "$colour" "$backdrop" 24 && break
  sleep 0.1
done
e2e_log "the window's mean colour $(e2e_now_since "$started") s after the start: $colour"
e2e_check "the window shows the packaged backdrop ($backdrop), as its mean colour ($colour)" \
  e2e_near "$colour" "$backdrop" 24
sleep 1
e2e_check "still running a second later" lt_alive "$saver"
e2e_check_eq "its messages" "$(cat "$E2E_OUT/mirvane.log")" ""
