#!/usr/bin/python3
"""The parent's side of the guard service: its face on the bus authorised by polkit, the
parent's command, extra time, the child's requests and the record of play.

    test_parent.py MORVALINED POLICY_FILE MORVALINECTL

The rig of the attack tables (a private bus with the shipped policy, stand-in logind, the
service as root without CAP_SYS_TIME, the child as uid 65534) with a stand-in polkit
(python3-dbusmock) and the parent as another uid, calling through morvalinectl.
"""
import os
import pwd
import subprocess
import sys
import unittest

import rig as rigs
from rig import PARENT_UID, USER, RigCase, wait_for

LOOK, CHANGE, GUARD = "org.morvaline.look", "org.morvaline.change", "org.morvaline.guard"
CHILD_UID = 65534


class ParentCase(RigCase):
    polkit = True

    def allow(self, *actions, uid=PARENT_UID, answer="yes"):
        for action in actions:
            self.rig.polkit_control("SetAnswer", uid, action, answer)

    def ok(self, out):
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        return out.stdout


class Authorisation(ParentCase):
    # caller, command, the action, polkit's answer for it, --no-ask-password, what the caller
    # is told (in its output), whether polkit is asked and with interaction.
    ROWS = [
        ("parent", ["list"], LOOK, "yes", False, 0, "nobody", [(PARENT_UID, LOOK, True)]),
        ("parent", ["list"], LOOK, "no", False, 1, "not authorised", [(PARENT_UID, LOOK, True)]),
        ("parent", ["grant", USER, "5"], CHANGE, "auth", False, 0, "5 minutes granted",
         [(PARENT_UID, CHANGE, True)]),
        ("parent", ["grant", USER, "5"], CHANGE, "auth", True, 1, "administrator's password",
         [(PARENT_UID, CHANGE, False)]),
        ("parent", ["show", USER], LOOK, "auth", True, 1, "administrator's password",
         [(PARENT_UID, LOOK, False)]),
        ("parent", ["unguard", "daemon"], GUARD, "yes", False, 1, "daemon is not guarded",
         [(PARENT_UID, GUARD, True)]),
        ("parent", ["unguard", USER], GUARD, "no", False, 1, "not authorised",
         [(PARENT_UID, GUARD, True)]),
        # The child: refused before polkit is asked, whatever polkit would say.
        ("child", ["list"], LOOK, "yes", False, 1, "guarded user", []),
        ("child", ["grant", USER, "60"], CHANGE, "yes", False, 1, "guarded user", []),
        ("child", ["answer", USER, "yes"], CHANGE, "yes", False, 1, "guarded user", []),
        ("child", ["unguard", USER], GUARD, "yes", False, 1, "guarded user", []),
    ]

    def test_caller_action_and_polkits_answer(self):
        rig = self.open()
        for who, command, action, answer, quiet, status, told, asked in self.ROWS:
            with self.subTest(who=who, command=command[0], answer=answer, quiet=quiet):
                rig.polkit_control("Forget")
                uid = PARENT_UID if who == "parent" else CHILD_UID
                self.allow(LOOK, CHANGE, GUARD, uid=uid, answer="no")
                self.allow(action, uid=uid, answer=answer)
                args = (["--no-ask-password"] if quiet else []) + command
                out = rig.ctl(*args, who=None if who == "parent" else rigs.CHILD)
                self.assertEqual(out.returncode, status, out.stdout + out.stderr)
                self.assertIn(told, out.stdout + out.stderr)
                self.assertEqual([tuple(a) for a in rig.polkit_control("Asked")], asked)
        # Nothing the refused calls asked for was done: the child is guarded, with only the
        # one grant of 5 minutes on top of the day.
        self.assertTrue(os.path.isfile(rig.file))
        self.assertGreater(int(rig.slot(6)), 2 * 3600 + 5 * 60 - 30)
        self.assertLessEqual(int(rig.slot(6)), 2 * 3600 + 5 * 60)

    def test_floods_of_the_child_on_both_faces(self):
        rig = self.open()
        self.allow(LOOK, CHANGE, uid=PARENT_UID)
        self.allow(LOOK, CHANGE, GUARD, uid=CHILD_UID)
        rig.polkit_control("Forget")
        self.assertEqual(rig.child("AskForTime", 30), 0)
        rig.flood("parent", 4, 50, "ListUsers")
        rig.flood("parent", 4, 50, "Requests")
        rig.flood("calls", 4, 50, "AskForTime", 30)
        # The parent is answered meanwhile, and polkit never heard of the child.
        out = self.ok(rig.ctl("list"))
        self.assertIn(USER, out)
        self.assertIn("30 min", out)
        self.assertTrue(all(a[0] == PARENT_UID for a in rig.polkit_control("Asked")))
        # One request waits, however many were sent.
        self.assertEqual(self.ok(rig.ctl("requests")).count(" asks for "), 1)
        self.assertIsNone(rig.service.poll())


class ParentsDay(ParentCase):
    def test_grant_while_playing_is_counted_at_once_and_recorded_as_granted(self):
        rig = self.open(duration="00.10")
        self.allow(LOOK, CHANGE)
        self.assertTrue(rig.child("StartPlay"))
        before = rig.child("GetState")["remaining"]
        self.assertLessEqual(before, 600)
        out = self.ok(rig.ctl("grant", USER, "10"))
        self.assertIn("10 minutes granted to nobody", out)
        state = rig.child("GetState")
        self.assertTrue(state["playing"])
        # The running period sees it at once: ten minutes more, less what was played meanwhile.
        self.assertGreater(state["remaining"], before + 600 - 30)
        self.assertLessEqual(state["remaining"], before + 600)
        rig.child("PausePlay")
        usage = self.ok(rig.ctl("usage", USER, "--days", "1"))
        line = usage.splitlines()[1].split()
        # day, played, granted, allowance, how the last period ended
        self.assertEqual(line[2:], ["00.10", "00.10", "paused"])
        record = os.path.join(rig.state, USER, "usage.tsv")
        self.assertTrue(wait_for(lambda: os.path.exists(record)))
        with open(record) as f:
            rows = [r.split("\t") for r in f.read().splitlines() if not r.startswith("#")]
        self.assertEqual(len(rows), 1)
        self.assertEqual(rows[0][2:], ["600", "600", "paused"])

    def test_requests_answered_yes_and_no_and_their_limits(self):
        rig = self.open(duration="00.10")
        self.allow(LOOK, CHANGE)
        held, answer = rig.child("GetState", hold=True)
        self.assertEqual(rig.again(held, "AskForTime", 20), 2)  # not 15, 30 or 60
        self.assertEqual(rig.again(held, "AskForTime", 30), 0)
        self.assertEqual(rig.again(held, "AskForTime", 15), 3)  # one waits already
        self.assertIn("nobody asks for 30 minutes", self.ok(rig.ctl("requests")))
        self.ok(rig.ctl("answer", USER, "yes"))
        state = rig.again(held, "GetState")
        self.assertEqual((state["answers"], state["answerYes"], state["answerMinutes"]),
                         (1, True, 30))
        self.assertEqual(state["askedMinutes"], 0)
        self.assertGreaterEqual(state["remaining"], 600 + 1800 - 5)
        self.assertIn("No request waits", self.ok(rig.ctl("requests")))
        # A second answer to nothing is refused, and gives nothing.
        out = rig.ctl("answer", USER, "yes")
        self.assertEqual(out.returncode, 1)
        self.assertIn("no request of nobody waits", out.stderr)
        self.assertEqual(rig.again(held, "AskForTime", 15), 0)
        self.ok(rig.ctl("answer", USER, "no"))
        state = rig.again(held, "GetState")
        self.assertEqual((state["answers"], state["answerYes"]), (2, False))
        self.assertLess(state["remaining"], 600 + 1800 + 5)
        self.assertEqual(rig.again(held, "AskForTime", 15), 5)  # too soon after a "no"
        usage = self.ok(rig.ctl("usage", USER, "--days", "1")).splitlines()[1].split()
        self.assertEqual(usage[2], "00.30")

    def test_the_record_stays_one_line_a_day_under_a_flood_of_play(self):
        rig = self.open()
        self.allow(LOOK)
        for _ in range(2):
            flood = rig.flood("calls", 2, 20, "StartPlay")
            pauses = rig.flood("calls", 2, 20, "PausePlay")
            rig.end(flood)
            rig.end(pauses)
        rig.child("PausePlay")
        record = os.path.join(rig.state, USER, "usage.tsv")
        self.assertTrue(wait_for(lambda: os.path.exists(record)))
        with open(record, "rb") as f:
            data = f.read()
        self.assertLess(len(data), 200)
        self.assertEqual(data.count(b"\n"), 2)  # the header and today
        self.assertIsNone(rig.service.poll())

    def test_day_week_password_and_free(self):
        rig = self.open()
        self.allow(LOOK, CHANGE)
        before = rig.file_bytes()
        for args, told in [
            (["--from", "25.00"], "--from takes HH.MM"),
            (["--from", "18.00", "--to", "15.00"], "before its end"),
            (["--duration", "05.00", "--from", "15.00", "--to", "18.00"], "does not fit"),
            (["--clock-lock", "maybe"], "on or off"),
        ]:
            with self.subTest(args=args):
                out = rig.ctl("set", USER, *args)
                self.assertNotEqual(out.returncode, 0)
                self.assertIn(told, out.stderr)
                self.assertEqual(rig.file_bytes(), before)
        self.ok(rig.ctl("set", USER, "--duration", "01.15", "--from", "15.30", "--to", "18.00",
                        "--clock-lock", "off"))
        self.assertEqual([rig.slot(i) for i in (1, 2, 3, 7)], ["01.15", "15.30", "18.00", "NEIN"])
        self.ok(rig.ctl("set", USER, "--from", "00.00", "--to", "23.59"))
        # Today anew from the duration, also while playing: the period ends that much from now.
        self.assertTrue(rig.child("StartPlay"))
        self.ok(rig.ctl("set", USER, "--duration", "00.30", "--reset-today"))
        state = rig.child("GetState")
        self.assertTrue(state["playing"])
        self.assertGreater(state["remaining"], 1800 - 30)
        self.assertLessEqual(state["remaining"], 1800)
        rig.child("PausePlay")
        self.ok(rig.ctl("set", USER, "--password", typed="mama7\nmama7\n"))
        self.assertEqual(rig.slot(0), "MAMA7")
        out = rig.ctl("set", USER, "--password", typed="mama7\npapa7\n")
        self.assertEqual(out.returncode, 1)
        self.assertEqual(rig.slot(0), "MAMA7")

        week = os.path.join(rig.base, "week.toml")
        with open(week, "w") as f:
            f.write('[sat]\nduration = "02.00"\nintervals = ["09.00-12.00", "14.00-25.00"]\n')
        out = rig.ctl("week", USER, week)
        self.assertEqual(out.returncode, 1)
        self.assertIn("line 3", out.stderr)
        self.assertFalse(os.path.exists(os.path.join(rig.state, USER, "week.toml")))
        with open(week, "w") as f:
            f.write('[sat]\nduration = "02.00"\nintervals = ["09.00-12.00"]\n')
        self.ok(rig.ctl("week", USER, week))
        self.assertIn('"09.00-12.00"', self.ok(rig.ctl("week", USER)))
        self.assertIn('[sat]', self.ok(rig.ctl("show", USER)))
        self.ok(rig.ctl("week", USER, "--remove"))
        self.assertIn("none, every day", self.ok(rig.ctl("show", USER)))

        self.assertFalse(rig.child("GetState")["free"])
        self.assertIn("1 session of nobody free", self.ok(rig.ctl("free", USER)))
        self.assertTrue(rig.child("GetState")["free"])

    def test_guard_and_unguard_from_the_parents_account(self):
        rig = self.open(session=False)
        self.allow(LOOK, GUARD)
        out = rig.ctl("guard", "daemon", typed="mama7\nMAMA7\n")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn("daemon is guarded", out.stdout)
        folder = os.path.join(rig.state, "daemon")
        with open(os.path.join(folder, "rivirev.txt"), "rb") as f:
            self.assertTrue(f.read().startswith(b'"MAMA7"\r\n'))
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        self.assertIn("daemon", self.ok(rig.ctl("list")))
        out = rig.ctl("guard", "daemon", typed="mama7\npapa7\n")
        self.assertEqual(out.returncode, 1)
        self.assertIn("differ", out.stderr)
        out = rig.ctl("guard", "root", typed="mama7\nmama7\n")
        self.assertEqual(out.returncode, 1)
        self.ok(rig.ctl("unguard", "daemon"))
        self.assertFalse(os.path.exists(folder))

    def test_a_session_open_before_its_user_is_guarded_is_left_alone(self):
        # Twenty times as fast: logind's sessions are looked at every 3 s.
        rig = self.open(speed=20)
        self.allow(GUARD)
        daemon = pwd.getpwnam("daemon").pw_uid
        rig.control("AddSession", "c2", daemon, "daemon")
        self.ok(rig.ctl("guard", "daemon", typed="mama7\nmama7\n"))
        # A session gone without a word from logind shows that a look has come and gone.
        rig.control("Quiet", True)
        rig.control("RemoveSession", "c1")
        self.assertTrue(wait_for(lambda: "session c1 ended without a word" in rig.journal()))
        self.assertNotIn("session c2 of daemon guarded", rig.journal())
        self.assertFalse(rigs.powered_off(rig.calls()))
        # Its next session is guarded.
        rig.control("Quiet", False)
        rig.control("AddSession", "c3", daemon, "daemon")
        self.assertTrue(wait_for(lambda: "session c3 of daemon guarded" in rig.journal()))


if __name__ == "__main__":
    rigs.MORVALINED, rigs.POLICY = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rigs.MORVALINECTL = os.path.abspath(sys.argv[3])
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
