#!/usr/bin/env bash
# The Debian package's mirvane-wayland, unpacked into a temporary root and run from a folder
# without pictures and with no -data-dir, finds that root's pictures one level above itself
# (usr/bin -> usr/share/mirvane) and shows them over the output.
source "$(dirname "$0")/wl_lib.sh"
deb=$MIRVANE_LINUX_DIR/mirvane_1.0.0_$(dpkg --print-architecture).deb
wl_begin packaged sway dpkg-deb
[ "$deb" -nt "$MIRVANE_PROGRAM" ] || e2e_die "$deb is missing or older than $MIRVANE_PROGRAM; run scripts/build linux"
dpkg-deb -x "$deb" root || e2e_die "cannot unpack $deb"
# Plain pictures in place of the package's own, so the output's colour is exact.
rm root/usr/share/mirvane/*.bmp
lt_plain_data root/usr/share/mirvane 30a050 000000 000000 0
chmod -R a+rX root
wl_start_sway 640x480
MIRVANE_PROGRAM=$E2E_WORK/root/usr/bin/mirvane-wayland
wl_start -fullscreen
if wl_wait_output 10 "48 160 80" HEADLESS-1 640 480; then
  e2e_pass "the packaged program shows its own root's pictures"
else
  e2e_fail "the packaged program's pictures are not over the output; its messages: $(cat "$PROGRAM_ERR")"
fi
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
