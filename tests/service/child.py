#!/usr/bin/python3
"""The child's side: calls one method of the guard service and prints the answer as JSON.

    child.py METHOD [ARG ...]     a call; arguments are JSON values
    child.py --hold METHOD ARG..  the call, then stays connected (a window that stays open)
"""
import json
import os
import sys
import time

import dbus


def main():
    args = sys.argv[1:]
    hold = args[:1] == ["--hold"]
    if hold:
        args = args[1:]
    bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    guard = dbus.Interface(bus.get_object("org.morvaline.Guard1", "/org/morvaline/Guard1"),
                           "org.morvaline.Guard1")
    try:
        answer = getattr(guard, args[0])(*[json.loads(a) for a in args[1:]], timeout=120)
        print(json.dumps(answer), flush=True)
    except dbus.exceptions.DBusException as e:
        print(json.dumps({"error": e.get_dbus_name()}), flush=True)
        if not hold:
            return 3
    if hold:
        while True:
            time.sleep(3600)
    return 0


if __name__ == "__main__":
    sys.exit(main())
