#!/usr/bin/python3
# Reads one output of KWin (by its name, Virtual-0 ...) in its own pixels through
# org.kde.KWin.ScreenShot2, which KWin answers for any client when
# KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1, and writes it as a binary PPM:
#   kwin_shot.py OUTPUT FILE
# KWin writes the picture into a pipe and leaves it open, so exactly stride x height bytes
# are read. Exit 1 when KWin refuses or the picture is short. Run it with Debian's
# /usr/bin/python3, which has gi.
import os
import sys
import threading
import time

from gi.repository import Gio, GLib

# QImage's 32-bit formats KWin sends (RGB32, ARGB32, ARGB32_Premultiplied): B, G, R, A bytes.
BGRA_FORMATS = (4, 5, 6)


def main(output, path):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reading, writing = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(writing)
    os.close(writing)
    data = bytearray()
    need = [None]  # the picture's size in bytes, once KWin has said it
    said = threading.Event()

    def read_all():
        while not said.is_set() or len(data) < need[0]:
            chunk = os.read(reading, 1 << 20)
            if not chunk:
                break
            data.extend(chunk)

    # Read while KWin writes, so that a picture larger than the pipe cannot stall it.
    reader = threading.Thread(target=read_all, daemon=True)
    reader.start()
    options = {"include-cursor": GLib.Variant("b", False), "native-resolution": GLib.Variant("b", True)}
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin.ScreenShot2", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureScreen",
        GLib.Variant("(sa{sv}h)", (output, options, index)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE,
        10000, fds, None)
    found = reply.unpack()[0]
    width, height, stride = found["width"], found["height"], found["stride"]
    if found.get("type") != "raw" or found.get("format") not in BGRA_FORMATS:
        sys.exit("kwin_shot: a picture of type %s, format %s" % (found.get("type"), found.get("format")))
    need[0] = stride * height
    said.set()
    deadline = time.monotonic() + 10
    while len(data) < need[0] and reader.is_alive() and time.monotonic() < deadline:
        reader.join(0.01)
    if len(data) < need[0]:
        sys.exit("kwin_shot: %d bytes of %d" % (len(data), need[0]))
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        line = memoryview(rgb)[y * width * 3:(y + 1) * width * 3]
        line[0::3] = row[2::4]
        line[1::3] = row[1::4]
        line[2::3] = row[0::4]
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: kwin_shot.py OUTPUT FILE")
    main(sys.argv[1], sys.argv[2])
