#!/usr/bin/python3
"""Stand-in logind and timedated for the guard service's tests, on a private system bus.

    standins.py         (DBUS_SYSTEM_BUS_ADDRESS names the private bus)

org.freedesktop.login1: sessions that the test adds and removes (SessionNew, SessionRemoved),
ListSessions, GetSessionByPID (by the process's uid: its newest session), the session's User
and Name properties, PrepareForSleep on request, and PowerOff and Reboot recorded, never done.
org.freedesktop.timedate1: SetTime recorded, never done.
The test steers it through org.morvaline.Test on /org/morvaline/Test: AddSession(id, uid,
name), RemoveSession(id), Sleep(start), Calls() -> the recorded requests, one text each.
"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

LOGIN = "org.freedesktop.login1"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
PROPS = "org.freedesktop.DBus.Properties"

calls = []
sessions = {}  # id -> Session


class Session(dbus.service.Object):
    def __init__(self, bus, sid, uid, name):
        self.path = f"/org/freedesktop/login1/session/{sid}"
        super().__init__(bus, self.path)
        self.props = {
            "Id": dbus.String(sid),
            "Name": dbus.String(name),
            "User": dbus.Struct((dbus.UInt32(uid), dbus.ObjectPath(f"/org/freedesktop/login1/user/_{uid}")),
                                signature="uo"),
            "Active": dbus.Boolean(True),
            "Class": dbus.String("user"),
        }

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.props[prop]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.props


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.bus = bus

    @dbus.service.method(MANAGER, in_signature="", out_signature="a(susso)")
    def ListSessions(self):
        return [(s.props["Id"], s.props["User"][0], s.props["Name"], "seat0", dbus.ObjectPath(s.path))
                for s in sessions.values()]

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, sid):
        if sid not in sessions:
            raise dbus.exceptions.DBusException("no such session",
                                                name="org.freedesktop.login1.NoSuchSession")
        return dbus.ObjectPath(sessions[sid].path)

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        uid = None
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("Uid:"):
                        uid = int(line.split()[1])
        except OSError:
            pass
        mine = [s for s in sessions.values() if s.props["User"][0] == uid]
        if not mine:
            raise dbus.exceptions.DBusException(f"PID {pid} does not belong to any known session",
                                                name="org.freedesktop.login1.NoSessionForPID")
        return dbus.ObjectPath(mine[-1].path)

    @dbus.service.method(MANAGER, in_signature="b", out_signature="")
    def PowerOff(self, interactive):
        calls.append("PowerOff")

    @dbus.service.method(MANAGER, in_signature="b", out_signature="")
    def Reboot(self, interactive):
        calls.append("Reboot")

    @dbus.service.signal(MANAGER, signature="so")
    def SessionNew(self, sid, path):
        pass

    @dbus.service.signal(MANAGER, signature="so")
    def SessionRemoved(self, sid, path):
        pass

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass


class TimeDate(dbus.service.Object):
    @dbus.service.method("org.freedesktop.timedate1", in_signature="xbb", out_signature="")
    def SetTime(self, usec, relative, interactive):
        calls.append(f"SetTime {usec} {bool(relative)}")


class Control(dbus.service.Object):
    def __init__(self, bus, manager):
        super().__init__(bus, "/org/morvaline/Test")
        self.bus = bus
        self.manager = manager

    @dbus.service.method("org.morvaline.Test", in_signature="sus", out_signature="")
    def AddSession(self, sid, uid, name):
        sessions[sid] = Session(self.bus, sid, uid, name)
        self.manager.SessionNew(sid, dbus.ObjectPath(sessions[sid].path))

    @dbus.service.method("org.morvaline.Test", in_signature="s", out_signature="")
    def RemoveSession(self, sid):
        s = sessions.pop(sid)
        s.remove_from_connection()
        self.manager.SessionRemoved(sid, dbus.ObjectPath(s.path))

    @dbus.service.method("org.morvaline.Test", in_signature="b", out_signature="")
    def Sleep(self, start):
        self.manager.PrepareForSleep(start)

    @dbus.service.method("org.morvaline.Test", in_signature="", out_signature="as")
    def Calls(self):
        return calls


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    manager = Manager(bus)
    Control(bus, manager)
    TimeDate(bus, "/org/freedesktop/timedate1")
    # Held for the whole run: a name object that goes releases its name.
    names = [dbus.service.BusName(name, bus, do_not_queue=True)
             for name in (LOGIN, "org.freedesktop.timedate1")]
    print("ready", flush=True)
    GLib.MainLoop().run()
    del names


if __name__ == "__main__":
    sys.exit(main())
