#!/usr/bin/python3
"""The end of play by lock or log-out, and play paused by the session's hints, against the
service on the rig's private bus with the stand-in logind.

    test_atzero.py MORVALINED POLICY_FILE MORVALINECTL

The parent chooses the end with `morvalinectl week` (a stand-in polkit says yes); the child is
uid 65534 and sets its own session's hints itself, as logind lets a session's owner. The
service runs at twenty times the speed, so a minute's grace passes in three seconds.
"""
import json
import os
import sys
import unittest

import rig as rigs
from rig import PARENT_UID, USER, RigCase, powered_off, today, wait_for

CHANGE, LOOK = "org.morvaline.change", "org.morvaline.look"
CHILD_UID = 65534
OTHER_UID = 1000
SPEED = 20

# The child's own call to logind, as any program of theirs may make it.
SET_HINT = """
import dbus, os, sys
bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
session = dbus.Interface(bus.get_object("org.freedesktop.login1",
                                        "/org/freedesktop/login1/session/" + sys.argv[1]),
                         "org.freedesktop.login1.Session")
getattr(session, sys.argv[2])(sys.argv[3] == "true")
"""

# The child's own program flipping its session's idle hint as fast as logind takes it.
FLIP_HINT = """
import dbus, os, sys
bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
session = dbus.Interface(bus.get_object("org.freedesktop.login1",
                                        "/org/freedesktop/login1/session/" + sys.argv[1]),
                         "org.freedesktop.login1.Session")
for i in range(int(sys.argv[2])):
    session.SetIdleHint(i % 2 == 0)
"""

SESSION_CALLS = ("LockSession", "TerminateSession", "KillSession", "PowerOff")


class AtZeroCase(RigCase):
    polkit = True

    def start(self, week, remaining="7200", answer="locks", speed=SPEED):
        """The child guarded with `week` chosen by the parent, a session c1 that answers as
        told, and another user's session o1 beside it."""
        rig = self.open(speed=speed, last=today(), remaining=remaining, duration="02.00",
                        start="00.00", end="23.59", session=False)
        for action in (LOOK, CHANGE):
            rig.polkit_control("SetAnswer", PARENT_UID, action, "yes")
        if week:
            out = rig.ctl("week", USER, "-", typed=week)
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        rig.control("AddSession", "o1", OTHER_UID, "other")
        rig.control("AddSession", "c1", CHILD_UID, USER)
        rig.control("SetAnswer", "c1", answer)
        self.assertTrue(wait_for(lambda: rig.child("GetState").get("guarded")))
        return rig

    def session_calls(self):
        return [c for c in self.rig.calls() if c.split()[0] in SESSION_CALLS
                or c.startswith("PowerOffWithFlags")]

    def wait_calls(self, count):
        self.assertTrue(wait_for(lambda: len(self.session_calls()) >= count),
                        self.session_calls())
        return self.session_calls()

    def child_sets(self, session, method, value):
        out = self.rig.child_run(["/usr/bin/python3", "-c", SET_HINT, session, method,
                                  "true" if value else "false"])
        self.assertEqual(out.returncode, 0, out.stderr)


class EndOfPlay(AtZeroCase):
    LOCK = "at_zero = \"lock\"\nlock_grace = 1\n"
    LOGOUT = "at_zero = \"logout\"\n"
    KILL = "KillSession all 9 c1"
    # week, how the session answers, time up or the start deadline, the calls logind gets,
    # whether the computer is powered off.
    ROWS = [
        (LOCK, "locks", "time up", ["LockSession c1", "TerminateSession c1"], False),
        (LOCK, "ignores", "time up", ["LockSession c1", "TerminateSession c1"], False),
        (LOCK, "unlocks", "time up",
         ["LockSession c1", "LockSession c1", "TerminateSession c1"], False),
        (LOCK, "refuses", "time up",
         ["LockSession c1", "TerminateSession c1", KILL, "PowerOff"], True),
        (LOGOUT, "locks", "time up", ["TerminateSession c1"], False),
        (LOGOUT, "outlives", "time up", ["TerminateSession c1", KILL], False),
        (LOGOUT, "refuses", "time up", ["TerminateSession c1", KILL, "PowerOff"], True),
        (LOCK, "locks", "deadline", ["LockSession c1", "TerminateSession c1"], False),
        (LOCK, "ignores", "deadline", ["LockSession c1", "TerminateSession c1"], False),
        (LOCK, "unlocks", "deadline",
         ["LockSession c1", "LockSession c1", "TerminateSession c1"], False),
        (LOCK, "refuses", "deadline",
         ["LockSession c1", "TerminateSession c1", KILL, "PowerOff"], True),
        (LOGOUT, "locks", "deadline", ["TerminateSession c1"], False),
        (LOGOUT, "outlives", "deadline", ["TerminateSession c1", KILL], False),
        (LOGOUT, "refuses", "deadline", ["TerminateSession c1", KILL, "PowerOff"], True),
    ]

    def test_each_end_and_answer(self):
        for week, answer, why, calls, off in self.ROWS:
            with self.subTest(week=week.split("\n")[0], answer=answer, why=why):
                rig = self.start(week, remaining="30" if why == "time up" else "7200",
                                 answer=answer)
                if why == "time up":
                    self.assertTrue(rig.child("StartPlay"))
                if answer == "unlocks":
                    # The child unlocks as soon as the screen is locked: it is locked again.
                    self.wait_calls(1)
                    self.assertTrue(wait_for(lambda: rig.control("Hints", "c1")[0]))
                    self.child_sets("c1", "SetLockedHint", False)
                seen = self.wait_calls(len(calls))
                if off:
                    self.assertTrue(wait_for(lambda: powered_off(rig.calls())))
                    seen = self.session_calls()
                if not off:
                    # Ended: nothing more is asked of it, and nothing of the computer.
                    self.assertTrue(wait_for(lambda: "c1" not in rig.control("Sessions")))
                    seen = self.session_calls()
                normalised = ["PowerOff" if c.startswith("PowerOff") else c.replace(
                    "KillSession c1 all 9", self.KILL) for c in seen]
                # A refused power-off is asked again: only its first counts.
                self.assertEqual(normalised[:len(calls)] if off else normalised, calls)
                self.assertEqual(powered_off(rig.calls()), off)
                # The other user's session is never named, and stays.
                self.assertFalse([c for c in rig.calls() if c.endswith(" o1")])
                self.assertIn("o1", rig.control("Sessions"))
                journal = rig.journal()
                if answer == "ignores":
                    self.assertIn("session c1: nothing locked it in 10 s", journal)
                if why == "deadline":
                    self.assertIn("201 s of today's time taken", journal)

    def test_login_again_with_nothing_left_and_after_a_grant(self):
        rig = self.start(self.LOGOUT, remaining="20")
        self.assertTrue(rig.child("StartPlay"))
        self.wait_calls(1)
        # Nothing left: each new login is ended within seconds (here, a few at twenty times).
        for sid in ("c2", "c3"):
            rig.control("AddSession", sid, CHILD_UID, USER)
            self.assertTrue(wait_for(lambda: f"TerminateSession {sid}" in rig.calls(), 10))
        # The parent gives time: the next login is let be, with its whole deadline.
        out = rig.ctl("grant", USER, "10")
        self.assertEqual(out.returncode, 0, out.stderr)
        rig.control("AddSession", "c4", CHILD_UID, USER)
        state = wait_for(lambda: rig.child("GetState"))
        self.assertTrue(state["guarded"])
        self.assertTrue(state["allowed"])
        self.assertNotIn("TerminateSession c4", rig.calls())
        self.assertEqual(state["endAction"], 1)
        self.assertFalse(powered_off(rig.calls()))


class Pauses(AtZeroCase):
    def playing(self):
        return self.rig.child("GetState")["playing"]

    def test_lock_idle_and_out_of_front_pause_and_never_resume(self):
        week = "pause_when_locked = true\npause_when_idle = 1\n"
        # who sets the hint, the hint, its value
        rows = [("logind", "LockedHint", True), ("logind", "Active", False),
                ("child", "SetLockedHint", True), ("child", "SetIdleHint", True)]
        for who, hint, value in rows:
            with self.subTest(who=who, hint=hint):
                rig = self.start(week)
                self.assertTrue(rig.child("StartPlay"))
                if who == "logind":
                    rig.control("SetHint", "c1", hint, value)
                else:
                    self.child_sets("c1", hint, value)
                self.assertTrue(wait_for(lambda: not self.playing()))
                left = rig.child("GetState")["remaining"]
                # Back: nothing resumes play; only "Старт" does.
                if who == "logind":
                    rig.control("SetHint", "c1", hint, not value)
                else:
                    self.child_sets("c1", hint, not value)
                self.assertFalse(wait_for(self.playing, 3))
                state = rig.child("GetState")
                self.assertLessEqual(state["remaining"], left)
                self.assertTrue(state["deadlineRuns"])
                self.assertTrue(rig.child("StartPlay"))
                self.assertIn("is away from every session: play paused", rig.journal())

    def test_without_the_keys_hints_change_nothing(self):
        rig = self.start("")
        self.assertTrue(rig.child("StartPlay"))
        self.child_sets("c1", "SetLockedHint", True)
        self.child_sets("c1", "SetIdleHint", True)
        rig.control("SetHint", "c1", "Active", False)
        # Three idle minutes of the service's clock, and more: play goes on.
        self.assertFalse(wait_for(lambda: not self.playing(), 3 * 60 / SPEED * 2))
        self.assertEqual(self.session_calls(), [])

    def test_a_flood_of_hints_costs_few_reads(self):
        # At the real speed: the service's moment of waiting is the real one.
        rig = self.start("pause_when_idle = 10\n", speed=1)
        before = rig.control("Reads", "c1")
        flips = 600
        out = rig.child_run(["/usr/bin/python3", "-c", FLIP_HINT, "c1", str(flips)])
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertTrue(rig.child("GetState")["guarded"])
        reads = rig.control("Reads", "c1") - before
        # Each change is not a read: a few a second, whatever the child does.
        self.assertLess(reads, flips // 10, f"{reads} reads for {flips} changes")

    def test_another_users_hints_are_not_the_childs(self):
        rig = self.start("pause_when_locked = true\n")
        self.assertTrue(rig.child("StartPlay"))
        rig.control("SetHint", "o1", "LockedHint", True)
        self.assertFalse(wait_for(lambda: not self.playing(), 2))


if __name__ == "__main__":
    rigs.MORVALINED, rigs.POLICY, rigs.MORVALINECTL = map(os.path.abspath, sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
