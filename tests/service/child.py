#!/usr/bin/python3
"""The child's side: calls one method of the guard service and prints the answer as JSON.

    child.py METHOD [ARG ...]     a call; arguments are JSON values
    child.py --hold METHOD ARG..  the call, then stays connected as a window that stays open
                                  does: its connection is served (it answers the bus's Ping),
                                  and each line on standard input, a JSON list [METHOD, ARG...],
                                  is one more call on the same connection, answered on a line
    child.py --again METHOD ARG..  the call again and again on one connection, without end,
                                  each answer on a line
"""
import json
import os
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def call(guard, method, args):
    try:
        return getattr(guard, method)(*args, timeout=120)
    except dbus.exceptions.DBusException as e:
        return {"error": e.get_dbus_name()}


def main():
    args = sys.argv[1:]
    hold = args[:1] == ["--hold"]
    again = args[:1] == ["--again"]
    if again:
        args = args[1:]
    if hold:
        args = args[1:]
        DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    guard = dbus.Interface(bus.get_object("org.morvaline.Guard1", "/org/morvaline/Guard1"),
                           "org.morvaline.Guard1")
    answer = call(guard, args[0], [json.loads(a) for a in args[1:]])
    print(json.dumps(answer), flush=True)
    while again:
        print(json.dumps(call(guard, args[0], [json.loads(a) for a in args[1:]])), flush=True)
    if not hold:
        return 3 if isinstance(answer, dict) and "error" in answer else 0

    def more(source, condition):
        line = sys.stdin.readline()
        if not line:
            return False  # no more calls; the connection stays
        method, *rest = json.loads(line)
        print(json.dumps(call(guard, method, rest)), flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, more)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
