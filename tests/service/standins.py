#!/usr/bin/python3
"""Stand-in logind and timedated for the guard service's tests, on a private system bus.

    standins.py         (DBUS_SYSTEM_BUS_ADDRESS names the private bus)

org.freedesktop.login1: sessions that the test adds and removes (SessionNew, SessionRemoved),
ListSessions, GetSessionByPID (by the process's uid: its newest session), the session's User
and Name properties, PrepareForSleep on request, and PowerOff and Reboot recorded, never done.
org.freedesktop.timedate1: SetTime recorded, never done.
The test steers it through org.morvaline.Test on /org/morvaline/Test: AddSession(id, uid,
name), AddSessionOfClass(id, uid, name, class), RemoveSession(id), Unplace(uid, on),
Quiet(on) (sessions come and go without a signal, as when the bus refused them),
SetPowerMode(mode), Sleep(start), Calls() -> the recorded requests, one text each (refused
ones as "refused ..."), CallTimes() -> the same and each "SessionNew ID", "Sleep" and
"Resume" with the time of each, Now(), SetAnswer(id, answer) (how the session answers
LockSession, TerminateSession and KillSession: "locks", "ignores" (no locker), "outlives" (its
end, not the kill), "refuses" (everything)), SetHint(id, name, value) (LockedHint, Active,
IdleHint: as the desktop in the session sets them), Hints(id) -> [locked, active, idle],
Reads(id) -> how often the session's properties were read.
LockSession, TerminateSession and KillSession are recorded as "LockSession ID" and so on; the
session's owner (and only they, as logind checks) may call SetLockedHint and SetIdleHint.
"""
import os
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

LOGIN = "org.freedesktop.login1"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
PROPS = "org.freedesktop.DBus.Properties"

calls = []  # (what, monotonic time)
events = []  # the same for what the stand-in itself did: sessions, sleep
sessions = {}  # id -> Session
unplaced = set()  # uids whose processes belong to no session
power = {"mode": ""}
quiet = {"on": False}  # "", "busy" (a suspend under way), "inhibited" (a child's block lock)


def record(what):
    calls.append((what, time.monotonic()))


def newest(uid, cls=None):
    mine = [s for s in sessions.values() if s.props["User"][0] == uid
            and (cls is None or s.props["Class"] == cls)]
    return mine[-1] if mine else None


class Session(dbus.service.Object):
    def __init__(self, bus, sid, uid, name, cls="user"):
        self.path = f"/org/freedesktop/login1/session/{sid}"
        super().__init__(bus, self.path)
        self.props = {
            "Id": dbus.String(sid),
            "Name": dbus.String(name),
            "User": dbus.Struct((dbus.UInt32(uid), dbus.ObjectPath(f"/org/freedesktop/login1/user/_{uid}")),
                                signature="uo"),
            "Active": dbus.Boolean(True),
            "Class": dbus.String(cls),
        }
        self.props["LockedHint"] = dbus.Boolean(False)
        self.props["IdleHint"] = dbus.Boolean(False)
        self.answer = "locks"
        self.reads = 0  # GetAll calls
        # logind's time of the login, on the monotonic clock the service reads too; left out
        # when the service runs on a quickened clock of its own, where it would mean nothing.
        if not os.environ.get("STANDIN_NO_TIMESTAMPS"):
            self.props["TimestampMonotonic"] = dbus.UInt64(time.monotonic_ns() // 1000)

    def set_hint(self, name, value):
        self.props[name] = dbus.Boolean(value)
        changed = {name: self.props[name]}
        if name == "IdleHint" and not os.environ.get("STANDIN_NO_TIMESTAMPS"):
            self.props["IdleSinceHintMonotonic"] = dbus.UInt64(time.monotonic_ns() // 1000)
            changed["IdleSinceHintMonotonic"] = self.props["IdleSinceHintMonotonic"]
        self.PropertiesChanged(SESSION, changed, [])

    def owner_only(self, sender, conn):
        uid = conn.get_unix_user(sender)
        if uid != 0 and uid != int(self.props["User"][0]):
            raise dbus.exceptions.DBusException("Access denied",
                                                name="org.freedesktop.DBus.Error.AccessDenied")

    @dbus.service.method(SESSION, in_signature="b", out_signature="",
                         sender_keyword="sender", connection_keyword="conn")
    def SetLockedHint(self, locked, sender=None, conn=None):
        self.owner_only(sender, conn)
        self.set_hint("LockedHint", bool(locked))

    @dbus.service.method(SESSION, in_signature="b", out_signature="",
                         sender_keyword="sender", connection_keyword="conn")
    def SetIdleHint(self, idle, sender=None, conn=None):
        self.owner_only(sender, conn)
        self.set_hint("IdleHint", bool(idle))

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.props[prop]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        self.reads += 1
        return self.props


class User(dbus.service.Object):
    """A user's object: its Display is its newest session of class user."""

    def __init__(self, bus, uid):
        super().__init__(bus, f"/org/freedesktop/login1/user/_{uid}")
        self.uid = uid

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        if prop != "Display":
            raise dbus.exceptions.DBusException("no such property",
                                                name="org.freedesktop.DBus.Error.InvalidArgs")
        s = newest(self.uid, "user")
        return dbus.Struct((s.props["Id"], dbus.ObjectPath(s.path)) if s else
                           ("", dbus.ObjectPath("/")), signature="so", variant_level=1)


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.bus = bus
        self.users = {}

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetUser(self, uid):
        if uid not in self.users:
            self.users[uid] = User(self.bus, uid)
        return dbus.ObjectPath(f"/org/freedesktop/login1/user/_{uid}")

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
        mine = newest(uid)
        if not mine or uid in unplaced:
            raise dbus.exceptions.DBusException(f"PID {pid} does not belong to any known session",
                                                name="org.freedesktop.login1.NoSessionForPID")
        return dbus.ObjectPath(mine.path)

    def power(self, what, skips_inhibitors):
        """Records the request; refuses it as logind would in the mode set."""
        if power["mode"] == "busy":
            record("refused " + what)
            raise dbus.exceptions.DBusException(
                "There's already a shutdown or sleep operation in progress",
                name="org.freedesktop.login1.OperationInProgress")
        if power["mode"] == "inhibited" and not skips_inhibitors:
            record("refused " + what)
            raise dbus.exceptions.DBusException(
                "Operation inhibited by \"sleep\" (PID 1 \"child\"), reason is \"x\".",
                name="org.freedesktop.login1.BlockedByInhibitorLock")
        record(what)

    @dbus.service.method(MANAGER, in_signature="b", out_signature="")
    def PowerOff(self, interactive):
        self.power("PowerOff", False)

    @dbus.service.method(MANAGER, in_signature="t", out_signature="")
    def PowerOffWithFlags(self, flags):
        # systemd 257: only SD_LOGIND_SKIP_INHIBITORS (1 << 4) gets past a block lock.
        self.power(f"PowerOffWithFlags {flags}", bool(flags & (1 << 4)))

    @dbus.service.method(MANAGER, in_signature="b", out_signature="")
    def Reboot(self, interactive):
        self.power("Reboot", False)

    def session_asked(self, what, sid):
        record(f"{what} {sid}")
        if sid not in sessions:
            raise dbus.exceptions.DBusException("no such session",
                                                name="org.freedesktop.login1.NoSuchSession")
        return sessions[sid]

    @dbus.service.method(MANAGER, in_signature="s", out_signature="")
    def LockSession(self, sid):
        s = self.session_asked("LockSession", sid)
        if s.answer != "ignores":
            GLib.idle_add(lambda: s.set_hint("LockedHint", True) and False)

    @dbus.service.method(MANAGER, in_signature="s", out_signature="")
    def TerminateSession(self, sid):
        s = self.session_asked("TerminateSession", sid)
        if s.answer not in ("outlives", "refuses"):
            GLib.idle_add(lambda: self.end(sid) and False)

    @dbus.service.method(MANAGER, in_signature="ssi", out_signature="")
    def KillSession(self, sid, who, signo):
        s = self.session_asked(f"KillSession {who} {signo}", sid)
        if s.answer != "refuses":
            GLib.idle_add(lambda: self.end(sid) and False)

    def end(self, sid):
        s = sessions.pop(sid, None)
        if s:
            s.remove_from_connection()
            self.SessionRemoved(sid, dbus.ObjectPath(s.path))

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
        record(f"SetTime {usec} {bool(relative)}")


class Control(dbus.service.Object):
    def __init__(self, bus, manager):
        super().__init__(bus, "/org/morvaline/Test")
        self.bus = bus
        self.manager = manager

    @dbus.service.method("org.morvaline.Test", in_signature="sus", out_signature="")
    def AddSession(self, sid, uid, name):
        self.AddSessionOfClass(sid, uid, name, "user")

    @dbus.service.method("org.morvaline.Test", in_signature="suss", out_signature="")
    def AddSessionOfClass(self, sid, uid, name, cls):
        events.append((f"SessionNew {sid}", time.monotonic()))
        sessions[sid] = Session(self.bus, sid, uid, name, cls)
        if not quiet["on"]:
            self.manager.SessionNew(sid, dbus.ObjectPath(sessions[sid].path))

    @dbus.service.method("org.morvaline.Test", in_signature="ub", out_signature="")
    def Unplace(self, uid, unplace):
        """The uid's processes belong to no session (or back to their newest)."""
        (unplaced.add if unplace else unplaced.discard)(uid)

    @dbus.service.method("org.morvaline.Test", in_signature="s", out_signature="")
    def SetPowerMode(self, mode):
        power["mode"] = mode

    @dbus.service.method("org.morvaline.Test", in_signature="s", out_signature="")
    def RemoveSession(self, sid):
        s = sessions.pop(sid)
        s.remove_from_connection()
        if not quiet["on"]:
            self.manager.SessionRemoved(sid, dbus.ObjectPath(s.path))

    @dbus.service.method("org.morvaline.Test", in_signature="b", out_signature="")
    def Quiet(self, on):
        quiet["on"] = bool(on)

    @dbus.service.method("org.morvaline.Test", in_signature="b", out_signature="")
    def Sleep(self, start):
        events.append(("Sleep" if start else "Resume", time.monotonic()))
        self.manager.PrepareForSleep(start)

    @dbus.service.method("org.morvaline.Test", in_signature="ss", out_signature="")
    def SetAnswer(self, sid, answer):
        sessions[sid].answer = answer

    @dbus.service.method("org.morvaline.Test", in_signature="ssb", out_signature="")
    def SetHint(self, sid, name, value):
        sessions[sid].set_hint(name, value)

    @dbus.service.method("org.morvaline.Test", in_signature="", out_signature="as")
    def Sessions(self):
        return list(sessions)

    @dbus.service.method("org.morvaline.Test", in_signature="s", out_signature="u")
    def Reads(self, sid):
        return sessions[sid].reads

    @dbus.service.method("org.morvaline.Test", in_signature="s", out_signature="ab")
    def Hints(self, sid):
        p = sessions[sid].props
        return [bool(p["LockedHint"]), bool(p["Active"]), bool(p["IdleHint"])]

    @dbus.service.method("org.morvaline.Test", in_signature="", out_signature="as")
    def Calls(self):
        return [what for what, _ in calls]

    @dbus.service.method("org.morvaline.Test", in_signature="", out_signature="a(sd)")
    def CallTimes(self):
        """The requests and the stand-in's own events, with the monotonic time of each."""
        return sorted(calls + events, key=lambda c: c[1])

    @dbus.service.method("org.morvaline.Test", in_signature="", out_signature="d")
    def Now(self):
        return time.monotonic()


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
