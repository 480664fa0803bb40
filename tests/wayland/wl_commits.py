#!/usr/bin/env python3
"""The buffers a Wayland client committed, read from its WAYLAND_DEBUG=1 log (libwayland's
trace of every request and event on the connection, written to standard error).

  wl_commits.py LOG last     the last buffer committed on each surface with a shell role, a
                             line each: "WIDTH HEIGHT SCALE SURFACEWIDTH SURFACEHEIGHT", the
                             buffer's pixels, its buffer scale, and the size it is shown at
                             (the viewport's destination where one is set, else the buffer's
                             size over its scale)
  wl_commits.py LOG acks     every commit of a buffer after an acknowledged configure of a
                             size, until the next acknowledgement, shows the buffer at that
                             size; prints one line per fault and a summary "ACKS COMMITS",
                             and exits 1 on a fault

Object ids are reused once deleted, so each id means what it was made as last.
"""
import re
import sys

LINE = re.compile(r"^\[\s*[\d.]+\]\s+(->\s+)?([a-z_0-9]+)@(\d+)\.([a-z_]+)\((.*)\)\s*$")


def ids(args):
    return [int(n) for n in re.findall(r"@(\d+)", args)]


def numbers(args):
    return [int(n) for n in re.findall(r"(?<![@\w])-?\d+", args)]


class Surface:
    def __init__(self):
        self.pending_buffer = None  # (w, h) attached since the last commit
        self.pending_scale = None
        self.scale = 1
        self.destination = None     # the viewport's, as committed
        self.pending_destination = None
        self.acked = None           # the size of the configure acknowledged last
        self.last = None


def read(path):
    buffers = {}      # wl_buffer id -> (w, h)
    surfaces = {}     # wl_surface id -> Surface
    roles = {}        # role object id -> wl_surface id (layer surface, xdg_surface)
    toplevels = {}    # xdg_toplevel id -> xdg_surface id
    viewports = {}    # wp_viewport id -> wl_surface id
    sizes = {}        # role id -> {serial: (w, h)}
    toplevel_size = {}  # xdg_surface id -> the size its toplevel's configure said last
    faults, acks, judged = [], 0, 0
    for line in open(path, errors="replace"):
        m = LINE.match(line)
        if not m:
            continue
        request, iface, obj, name, args = m.group(1) is not None, m.group(2), int(m.group(3)), m.group(4), m.group(5)
        if request and iface == "wl_compositor" and name == "create_surface":
            surfaces[ids(args)[0]] = Surface()
        elif request and iface == "wl_shm_pool" and name == "create_buffer":
            n = numbers(args.split(",", 1)[1])
            buffers[ids(args)[0]] = (n[1], n[2])
        elif request and iface == "zwlr_layer_shell_v1" and name == "get_layer_surface":
            new, surface = ids(args)[:2]
            roles[new] = surface
        elif request and iface == "xdg_wm_base" and name == "get_xdg_surface":
            new, surface = ids(args)[:2]
            roles[new] = surface
        elif request and iface == "xdg_surface" and name == "get_toplevel":
            toplevels[ids(args)[0]] = obj
        elif request and iface == "wp_viewporter" and name == "get_viewport":
            new, surface = ids(args)[:2]
            viewports[new] = surface
        elif request and iface == "wp_viewport" and name == "set_destination":
            surfaces[viewports[obj]].pending_destination = tuple(numbers(args)[:2])
        elif not request and iface == "xdg_toplevel" and name == "configure":
            toplevel_size[toplevels.get(obj)] = tuple(numbers(args)[:2])
        elif not request and iface == "xdg_surface" and name == "configure":
            sizes.setdefault(obj, {})[numbers(args)[0]] = toplevel_size.get(obj, (0, 0))
        elif not request and iface == "zwlr_layer_surface_v1" and name == "configure":
            serial, w, h = numbers(args)[:3]
            sizes.setdefault(obj, {})[serial] = (w, h)
        elif request and name == "ack_configure" and obj in roles:
            w, h = sizes.get(obj, {}).get(numbers(args)[0], (0, 0))
            surface = surfaces[roles[obj]]
            # A size of 0 leaves it to the client: nothing to judge it by.
            surface.acked = (w, h) if w > 0 and h > 0 else None
            acks += surface.acked is not None
        elif request and iface == "wl_surface" and obj in surfaces:
            surface = surfaces[obj]
            if name == "attach":
                found = ids(args)
                surface.pending_buffer = buffers.get(found[0]) if found else None
            elif name == "set_buffer_scale":
                surface.pending_scale = numbers(args)[0]
            elif name == "commit":
                if surface.pending_scale is not None:
                    surface.scale, surface.pending_scale = surface.pending_scale, None
                if surface.pending_destination is not None:
                    surface.destination, surface.pending_destination = surface.pending_destination, None
                if surface.pending_buffer is not None:
                    w, h = surface.pending_buffer
                    shown = surface.destination or (w // surface.scale, h // surface.scale)
                    surface.last = (w, h, surface.scale) + shown
                    if surface.acked is not None:
                        judged += 1
                        if shown != surface.acked:
                            faults.append("a %dx%d buffer at scale %d (shown at %dx%d) committed after the ack of %dx%d"
                                          % ((w, h, surface.scale) + shown + surface.acked))
                surface.pending_buffer = None
    shelled = [s for i, s in surfaces.items() if i in roles.values()]
    return shelled, faults, acks, judged


def main():
    path, what = sys.argv[1], sys.argv[2]
    shelled, faults, acks, judged = read(path)
    if what == "last":
        for surface in shelled:
            if surface.last is not None:
                print("%d %d %d %d %d" % surface.last)
        return 0
    for fault in faults:
        print(fault)
    print("%d %d" % (acks, judged))
    return 1 if faults else 0


sys.exit(main())
