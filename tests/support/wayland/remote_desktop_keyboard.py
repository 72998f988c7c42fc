# A keyboard on a GNOME compositor's seat through org.gnome.Mutter.RemoteDesktop, kept for as
# long as this client stays connected. Prints "ready" once the keyboard is there; then presses
# Shift once more for each line read on standard input, and prints "pressed".
import sys

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, arguments=None, reply=None):
    return bus.call_sync(SERVICE, path, interface, method, arguments, reply,
                         Gio.DBusCallFlags.NONE, 10000, None)


session = call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession",
               reply=GLib.VariantType("(o)")).unpack()[0]
call(session, SERVICE + ".Session", "Start")
# The compositor creates the virtual keyboard on its first key; Shift types nothing.
SHIFT = 0xFFE1


def press_shift():
    for pressed in (True, False):
        call(session, SERVICE + ".Session", "NotifyKeyboardKeysym",
             GLib.Variant("(ub)", (SHIFT, pressed)))


press_shift()
print("ready", flush=True)
for line in sys.stdin:
    press_shift()
    print("pressed", flush=True)
GLib.MainLoop().run()
