#!/usr/bin/python3
# Drives a headless mutter for the Wayland program's tests, through its own D-Bus services on
# the session bus: input (RemoteDesktop), screen reading (ScreenCast, whose PipeWire streams
# gst-launch reads), outputs added and removed (ScreenCast's virtual monitors), scales
# (DisplayConfig) and idle time (IdleMonitor, with MUTTER_DEBUG_RESET_IDLETIME=1). Takes one
# command a line on standard input and answers each with one line, "done[ ANSWER]" or
# "error WHY":
#   outputs               the monitors in use, "CONNECTOR:WxH@SCALE" each, the mode's pixels
#   node CONNECTOR        the PipeWire node that shows that monitor
#   add WxH               a new monitor of that size; answers its connector
#   remove CONNECTOR      a monitor add made taken away again
#   scale CONNECTOR S     that monitor's scale set to S
#   key NAME              a key pressed and released, by keysym name (Escape, space, q)
#   by DX DY              the pointer moved DX, DY pixels
#   click                 the left button pressed and released
#   touch X Y             a touch down and up at X, Y of the first monitor
#   idle                  the milliseconds since the last input
#   reset_idle            the idle time made zero, as input would
# Stays until its input ends; mutter ends the input devices with the session, so it must
# live as long as the case uses them. Run it with Debian's /usr/bin/python3, which has gi.
import signal
import sys
import time

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
KEYSYMS = {"Escape": 0xFF1B, "Return": 0xFF0D, "space": 0x20, "Shift_L": 0xFFE1, "Control_L": 0xFFE3}
BTN_LEFT = 0x110
signals = []  # (path, member, arguments) of the signals seen


def call(dest, path, interface, method, args=None, reply=None):
    result = bus.call_sync(dest, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                           Gio.DBusCallFlags.NONE, 10000, None)
    return result.unpack() if result is not None else ()


def on_signal(_connection, _sender, path, _interface, member, arguments, *_):
    signals.append((path, member, arguments.unpack()))


bus.signal_subscribe(None, None, None, None, None, Gio.DBusSignalFlags.NONE, on_signal)


def wait_for(test, seconds=10):
    """Runs the main loop until test() gives something other than None, for seconds at most."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = test()
        if found is not None:
            return found
        context.iteration(False) or time.sleep(0.01)
    return None


def signal_seen(path, member):
    for seen in signals:
        if seen[0] == path and seen[1] == member:
            return seen[2]
    return None


# --- monitors ---------------------------------------------------------------------------

DISPLAY_CONFIG = ("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                  "org.gnome.Mutter.DisplayConfig")


def current_state():
    return call(*DISPLAY_CONFIG, "GetCurrentState", None, "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")


def monitors_in_use():
    """{connector: (width, height, scale, mode id)} for every monitor of the layout."""
    _, monitors, logical, _ = current_state()
    modes = {}
    for (connector, _, _, _), monitor_modes, _ in monitors:
        for mode_id, width, height, _, _, _, properties in monitor_modes:
            if properties.get("is-current"):
                modes[connector] = (width, height, mode_id)
    found = {}
    for _, _, scale, _, _, members, _ in logical:
        for connector, _, _, _ in members:
            if connector in modes:
                width, height, mode_id = modes[connector]
                found[connector] = (width, height, scale, mode_id)
    return found


def outputs():
    return " ".join("%s:%dx%d@%g" % (c, w, h, s) for c, (w, h, s, _) in sorted(monitors_in_use().items()))


def set_scale(connector, scale):
    serial, _, logical, _ = current_state()
    in_use = monitors_in_use()
    if connector not in in_use:
        raise RuntimeError("no monitor " + connector)
    configs = []
    x = 0
    # Side by side from the left, in logical pixels, in the layout's order.
    for lx, ly, lscale, transform, primary, members, _ in sorted(logical, key=lambda m: (m[0], m[1])):
        names = [m[0] for m in members]
        if connector in names:
            lscale = scale
        width = in_use[names[0]][0]
        configs.append((x, 0, lscale, transform, primary, [(n, in_use[n][3], {}) for n in names]))
        x += int(round(width / lscale))
    call(*DISPLAY_CONFIG, "ApplyMonitorsConfig", GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, 1, configs, {})))
    if wait_for(lambda: True if abs(monitors_in_use()[connector][2] - scale) < 1e-6 else None, 5) is None:
        raise RuntimeError("the scale did not change")


# --- screen casts -------------------------------------------------------------------------

SCREEN_CAST = ("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast")
SESSION = "org.gnome.Mutter.ScreenCast.Session"
casts = {}     # connector: (session, node) for reading monitors
virtuals = {}  # connector: session, the monitors add made


def cast(record, args, properties=None):
    """A started screen cast session recording one stream: (session, node)."""
    session = call(*SCREEN_CAST, "CreateSession", GLib.Variant("(a{sv})", (properties or {},)), "(o)")[0]
    stream = call(SCREEN_CAST[0], session, SESSION, record, args, "(o)")[0]
    call(SCREEN_CAST[0], session, SESSION, "Start")
    added = wait_for(lambda: signal_seen(stream, "PipeWireStreamAdded"))
    if added is None:
        raise RuntimeError("no PipeWire stream")
    return session, added[0]


def closed(session):
    return signal_seen(session, "Closed") is not None


def node(connector):
    if connector in casts and closed(casts[connector][0]):
        del casts[connector]
    if connector not in casts:
        if connector not in monitors_in_use():
            raise RuntimeError("no monitor " + connector)
        casts[connector] = cast("RecordMonitor", GLib.Variant("(sa{sv})", (connector, {"cursor-mode": GLib.Variant("u", 0)})))
    return str(casts[connector][1])


def add(size):
    before = set(monitors_in_use())
    width, height = (int(n) for n in size.split("x"))
    session, node_id = cast("RecordVirtual", GLib.Variant("(a{sv})", ({"cursor-mode": GLib.Variant("u", 0)},)))
    # A virtual monitor takes its size from the stream's consumer, which must stay.
    consumer = Gio.Subprocess.new(["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % node_id, "!",
                                   "video/x-raw,max-framerate=60/1,width=%d,height=%d" % (width, height), "!",
                                   "fakesink"], Gio.SubprocessFlags.STDOUT_SILENCE)
    added = wait_for(lambda: next(iter(set(monitors_in_use()) - before), None))
    if added is None:
        consumer.force_exit()
        raise RuntimeError("no monitor came")
    virtuals[added] = (session, consumer)
    return added


def remove(connector):
    if connector not in virtuals:
        raise RuntimeError("no monitor of ours named " + connector)
    session, consumer = virtuals.pop(connector)
    call(SCREEN_CAST[0], session, SESSION, "Stop")
    consumer.force_exit()
    if wait_for(lambda: True if connector not in monitors_in_use() else None) is None:
        raise RuntimeError("the monitor stayed")


# --- input ----------------------------------------------------------------------------------

REMOTE_DESKTOP = ("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop")
RD_SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
desktop = call(*REMOTE_DESKTOP, "CreateSession", None, "(o)")[0]
desktop_id = call(REMOTE_DESKTOP[0], desktop, "org.freedesktop.DBus.Properties", "Get",
                  GLib.Variant("(ss)", (RD_SESSION, "SessionId")), "(v)")[0]
# Touches land on a stream of a screen cast of the input session's own.
touch_session = call(*SCREEN_CAST, "CreateSession",
                     GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", desktop_id)},)), "(o)")[0]
touch_stream = call(SCREEN_CAST[0], touch_session, SESSION, "RecordMonitor",
                    GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})), "(o)")[0]
call(REMOTE_DESKTOP[0], desktop, RD_SESSION, "Start")


def notify(method, signature, *args):
    call(REMOTE_DESKTOP[0], desktop, RD_SESSION, method, GLib.Variant("(%s)" % signature, args))


def key(name):
    keysym = KEYSYMS.get(name, ord(name) if len(name) == 1 else None)
    if keysym is None:
        raise RuntimeError("unknown key " + name)
    notify("NotifyKeyboardKeysym", "ub", keysym, True)
    notify("NotifyKeyboardKeysym", "ub", keysym, False)


def touch(x, y):
    notify("NotifyTouchDown", "sudd", touch_stream, 0, float(x), float(y))
    notify("NotifyTouchUp", "u", 0)


def click():
    notify("NotifyPointerButton", "ib", BTN_LEFT, True)
    notify("NotifyPointerButton", "ib", BTN_LEFT, False)


IDLE = ("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor")


def reset_idle():
    call(*IDLE, "ResetIdletime")


COMMANDS = {
    "outputs": outputs,
    "node": node,
    "add": add,
    "remove": remove,
    "scale": lambda connector, scale: set_scale(connector, float(scale)),
    "key": key,
    "by": lambda dx, dy: notify("NotifyPointerMotionRelative", "dd", float(dx), float(dy)),
    "click": click,
    "touch": touch,
    "idle": lambda: str(call(*IDLE, "GetIdletime", None, "(t)")[0]),
    "reset_idle": reset_idle,
}


def main():
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] not in COMMANDS:
                raise RuntimeError("unknown command")
            answer = COMMANDS[words[0]](*words[1:])
            print("done" + (" " + answer if answer else ""), flush=True)
        except (RuntimeError, TypeError, ValueError, GLib.Error) as error:
            print("error %s: %s" % (line.strip(), error), flush=True)
        # What came meanwhile, so that no signal waits for the next command.
        wait_for(lambda: None, 0)


# Ended by SIGTERM, it still ends the readers of the virtual monitors it made, which would
# otherwise outlive the case, waiting on a PipeWire that is gone.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
try:
    main()
finally:
    for _session, consumer in virtuals.values():
        consumer.force_exit()
