#!/usr/bin/python3
"""The child's floods of the guard service, from its own account; runs until it is ended.

    flood.py calls CONNECTIONS CALLS     GetState, CALLS in flight on each connection
    flood.py deaf                        GetState without end, never reading a reply
    flood.py passwords COUNT LENGTH      COUNT Enter calls with LENGTH-letter passwords, never
                                         reading a reply
    flood.py calls CONNECTIONS CALLS METHOD [ARG]
                                         the same with METHOD (a bool or int ARG) instead of
                                         GetState
    flood.py parent CONNECTIONS CALLS METHOD
                                         the same on the parent's face (a method without
                                         arguments)
    flood.py large CONNECTIONS KIND      8 MiB byte arrays without end, from each connection,
                                         never reading: KIND "call" (to the guard's interface,
                                         no reply wanted) or "signal" (to the service's unique
                                         name)

Prints "flooding" once the first calls are out (the calls' floods: once 200 have been
answered; the large messages: once twice the bus's queue for one connection, 127 MiB, is sent). The deaf ones speak the wire protocol themselves, on a socket they never read.
"""
import os
import socket
import struct
import sys
import time

GUARD = ("org.morvaline.Guard1", "/org/morvaline/Guard1", "org.morvaline.Guard1")
PARENT = ("org.morvaline.Guard1", "/org/morvaline/Parent1", "org.morvaline.Parent1")


def pad(data, n):
    return data + b"\0" * (-len(data) % n)


def string(text, kind=b"s"):
    raw = text.encode()
    if kind == b"g":
        return bytes([len(raw)]) + raw + b"\0"
    return struct.pack("<I", len(raw)) + raw + b"\0"


def method_call(serial, dest, path, interface, member, signature="", body=b"", kind=1,
                flags=0):
    fields = b""
    for code, type_, value in ((1, b"o", path), (2, b"s", interface), (3, b"s", member),
                               (6, b"s", dest)) + (((8, b"g", signature),) if signature else ()):
        fields = pad(fields, 8) + bytes([code, 1]) + type_ + b"\0" + string(value, type_)
    header = b"l" + bytes([kind, flags, 1]) + struct.pack("<III", len(body), serial, len(fields))
    return pad(header + fields, 8) + body


def raw_connection():
    address = os.environ.get("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/run/dbus/system_bus_socket")
    path = address.split("unix:path=", 1)[1].split(",")[0]
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    s.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
    if not s.recv(4096).startswith(b"OK"):
        raise SystemExit("the bus refused")
    s.sendall(b"BEGIN\r\n")
    s.sendall(method_call(1, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "Hello"))
    return s


def deaf(messages):
    """Sends without end (or the given messages once), never reading."""
    s = raw_connection()
    s.setblocking(False)
    serial = 2
    told = False
    pending = b""
    while True:
        if not pending:
            if messages is not None:
                if not messages:
                    if not told:
                        print("flooding", flush=True)
                    while True:
                        time.sleep(3600)
                pending = messages.pop(0)(serial)
            else:
                pending = method_call(serial, *GUARD, "GetState")
            serial += 1
        try:
            pending = pending[s.send(pending):]
        except BlockingIOError:
            time.sleep(0.01)
        if not told and serial > 200 and messages is None:
            print("flooding", flush=True)
            told = True


# Answers (or errors) the calls' flood has had back before it says it is under way: by then it
# has shown it outpaces any allowance of calls.
FLOODING_AFTER = 200


def calls(connections, in_flight, method="GetState", args=(), face=GUARD):
    answered = [-connections * in_flight]  # the first calls are sends, not answers
    import dbus
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib
    DBusGMainLoop(set_as_default=True)
    address = os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
    for _ in range(connections):
        bus = dbus.bus.BusConnection(address)
        guard = dbus.Interface(bus.get_object(face[0], face[1], introspect=False), face[2])

        def again(*_, guard=guard):
            answered[0] += 1
            if answered[0] == FLOODING_AFTER:
                print("flooding", flush=True)
            getattr(guard, method)(*args, reply_handler=again, error_handler=again, timeout=600)
        for _ in range(in_flight):
            again()
    GLib.MainLoop().run()


LARGE = 8 << 20
NO_REPLY_EXPECTED = 1
SIGNAL = 4


def large(connections, kind):
    """Large messages on every connection at once, as fast as the bus takes them."""
    import select
    body = struct.pack("<I", LARGE) + b"\x55" * LARGE
    if kind == "signal":
        import dbus
        owner = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"]).get_name_owner(
            GUARD[0])

        def message(serial):
            return method_call(serial, owner, GUARD[1], "org.morvaline.Flood", "Flood", "ay",
                               body, kind=SIGNAL)
    else:
        def message(serial):
            return method_call(serial, *GUARD[:2], GUARD[2], "GetState", "ay", body,
                               flags=NO_REPLY_EXPECTED)
    socks = [raw_connection() for _ in range(connections)]
    pending = {}
    serial, sent, told = 2, 0, False
    for s in socks:
        s.setblocking(False)
    while True:
        for s in select.select([], socks, [])[1]:
            if not pending.get(s):
                pending[s] = memoryview(message(serial))
                serial += 1
            try:
                n = s.send(pending[s])
            except BlockingIOError:
                continue
            pending[s] = pending[s][n:]
            sent += n
        if not told and sent > 2 * 127 * (1 << 20):
            print("flooding", flush=True)
            told = True


def main():
    mode = sys.argv[1]
    if mode == "calls":
        method = sys.argv[4] if len(sys.argv) > 4 else "GetState"
        calls(int(sys.argv[2]), int(sys.argv[3]), method,
              [a == "true" if a in ("true", "false") else int(a) for a in sys.argv[5:6]])
    elif mode == "parent":
        calls(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], face=PARENT)
    elif mode == "large":
        large(int(sys.argv[2]), sys.argv[3])
    elif mode == "deaf":
        deaf(None)
    elif mode == "passwords":
        count, length = int(sys.argv[2]), int(sys.argv[3])
        body = string("P" * length)
        deaf([lambda serial: method_call(serial, *GUARD, "Enter", "s", body)
              for _ in range(count)])


if __name__ == "__main__":
    main()
