#!/usr/bin/python3
"""The parent's window (morvaline-parent's widgets) against the guard service.

    test_parent_window.py MORVALINED POLICY_FILE TST_PARENTWINDOW [SHOTS_FOLDER]

The rig of the service's tests (a private bus with the shipped policy, stand-in logind, the
service as root without CAP_SYS_TIME, the child as uid 65534) with a stand-in polkit. The
window's test program runs as the parent's uid, one function at a time: this script sets
polkit's answers and the service's state before each and checks what the service holds after.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from datetime import date, timedelta

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "service"))

import rig as rigs  # noqa: E402
from rig import LIMIT, PARENT, PARENT_UID, USER, RigCase, wait_for  # noqa: E402

LOOK, CHANGE, GUARD = "org.morvaline.look", "org.morvaline.change", "org.morvaline.guard"
PROGRAM = SHOTS = None


class ParentWindow(RigCase):
    polkit = True

    def setUp(self):
        super().setUp()
        # The parent's own home and runtime folder, and the test program where the parent's uid
        # may run it, whatever the clone's folder mode.
        self.home = tempfile.mkdtemp(prefix="morvaline-parent-")
        os.chown(self.home, PARENT_UID, PARENT_UID)
        self.program = os.path.join(self.home, "tst_parentwindow")
        shutil.copy(PROGRAM, self.program)
        os.chmod(self.program, 0o755)

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(self.home, ignore_errors=True)

    def allow(self, *actions, answer="yes"):
        for action in actions:
            self.rig.polkit_control("SetAnswer", PARENT_UID, action, answer)

    def env(self, **extra):
        env = dict(self.rig.env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_RUNTIME_DIR=self.home, MORVALINE_CHILD=USER)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        env.update({k: str(v) for k, v in extra.items()})
        return env

    def step(self, function, **extra):
        """One function of the window's test program as the parent; fails with its output."""
        out = subprocess.run(PARENT + [self.program, function], env=self.env(**extra),
                             capture_output=True, text=True, timeout=LIMIT * 3)
        self.assertEqual(out.returncode, 0, f"{function}:\n{out.stdout}{out.stderr}")
        return out

    def step_meanwhile(self, function, cue, meanwhile, **extra):
        """A step that prints `cue` when the script is to do `meanwhile` while it goes on."""
        step = subprocess.Popen(PARENT + [self.program, function], env=self.env(**extra),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                start_new_session=True)
        try:
            lines = []
            for line in step.stdout:
                lines.append(line)
                if line.strip() == cue:
                    break
            meanwhile()
            rest, _ = step.communicate(timeout=LIMIT * 2)
        finally:
            rigs.end_all([step])
        self.assertEqual(step.returncode, 0, f"{function}:\n" + "".join(lines) + rest)

    def child_asks(self, minutes):
        self.assertEqual(self.rig.child("AskForTime", minutes), 0)

    def as_root(self, method, *args):
        """The parent's face as root, whom the service answers without asking polkit."""
        bus = dbus.bus.BusConnection(self.rig.address)
        try:
            face = dbus.Interface(bus.get_object("org.morvaline.Guard1", "/org/morvaline/Parent1"),
                                  "org.morvaline.Parent1")
            return json.loads(json.dumps(getattr(face, method)(*args, timeout=LIMIT)))
        finally:
            bus.close()

    def test_today_answers_the_childs_request(self):
        for tag, granted in (("allowed", True), ("denied", False)):
            with self.subTest(tag):
                rig = self.open()
                self.allow(LOOK, CHANGE)
                self.child_asks(30)
                before = rig.child("GetState")["remaining"]
                self.step("todayAnswersTheRequest:" + tag, MORVALINE_ASKED=30)
                after = rig.child("GetState")["remaining"]
                self.assertEqual(after - before, 30 * 60 if granted else 0)
                self.assertEqual(self.as_root("Requests"), [])

    def test_today_grants_and_frees(self):
        rig = self.open()
        self.allow(LOOK, CHANGE)
        before = rig.child("GetState")["remaining"]
        self.step("todayGrantsAndFrees")
        state = rig.child("GetState")
        self.assertEqual(state["remaining"] - before, (15 + 45) * 60)
        self.assertTrue(state["free"], "the session was not let go")

    def test_polkit_says_no(self):
        # Changes refused: the parent reads it and nothing changed.
        rig = self.open()
        self.allow(LOOK)
        self.allow(CHANGE, answer="no")
        before = rig.child("GetState")["remaining"]
        self.step("refusedChange")
        state = rig.child("GetState")
        self.assertEqual(state["remaining"], before)
        self.assertFalse(state["free"])
        asked = rig.polkit_control("Asked")
        self.assertIn([PARENT_UID, CHANGE, True], asked)
        # Looking refused: nothing of the children is shown.
        self.allow(LOOK, answer="no")
        self.step("refusedLook")

    def test_a_busy_service_is_looked_at_again(self):
        # Another program of the parent's uses up its allowance of calls while the window opens.
        rig = self.open()
        self.allow(LOOK)
        shutil.copy(os.path.join(HERE, "..", "service", "flood.py"), self.home)
        flood = rig.start(PARENT + ["/usr/bin/python3", os.path.join(self.home, "flood.py"),
                                    "parent", "2", "8", "Requests"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
        self.assertEqual(flood.stdout.readline().strip(), b"flooding")
        self.step_meanwhile("looksAgainWhenBusy", "busy", lambda: rig.end(flood))

    def test_the_week(self):
        rig = self.open()
        self.allow(LOOK, CHANGE)
        for function in ("weekTyped", "weekChecked"):
            self.step(function)
        week = os.path.join(rig.state, USER, "week.toml")
        self.assertFalse(os.path.exists(week), "a refused week reached the service")
        self.step("weekSent")
        with open(week) as f:
            self.assertEqual(f.read(), '[sat]\nduration = "02.30"\n'
                                       'intervals = ["09.00-12.00", "15.30-19.00"]\n'
                                       '\n[sun]\nduration = "00.00"\n')
        self.step("atZeroSent")
        with open(week) as f:
            self.assertEqual(f.read(), 'at_zero = "lock"\nlock_grace = 3\n'
                                       'pause_when_locked = true\npause_when_idle = 10\n'
                                       '\n[sat]\nduration = "02.30"\n'
                                       'intervals = ["09.00-12.00", "15.30-19.00"]\n'
                                       '\n[sun]\nduration = "00.00"\n')

    def test_a_week_file_the_service_refuses_is_shown(self):
        rig = self.open()
        self.allow(LOOK, CHANGE)
        with open(os.path.join(rig.state, USER, "week.toml"), "w") as f:
            f.write('[mon]\nduration = "01.00"\nintervals = ["18.00-15.00"]\n')
        self.step("weekFaultShown")

    def test_the_day_and_the_password(self):
        rig = self.open()
        self.allow(LOOK, CHANGE)
        rig.polkit_control("Forget")
        password_before = rig.slot(0)
        self.step("daySent")
        self.assertEqual([rig.slot(i) for i in (2, 3, 1)], ["15.30", "18.00", "01.45"])
        self.assertNotEqual(rig.slot(0), password_before)
        self.assertTrue(self.as_root("ShowUser", USER)["clockLock"])

    def test_the_record(self):
        rig = self.open(session=False)
        yesterday = date.today() - timedelta(days=1)
        with open(os.path.join(rig.state, USER, "usage.tsv"), "w") as f:
            f.write("# day\tplayed\tgranted\tallowance\tended\n"
                    f"{yesterday.isoformat()}\t3000\t1200\t3600\ttime-up\n")
        rig.restart_service()
        self.allow(LOOK)
        self.step("recordShown")

    def test_guard_and_unguard(self):
        rig = self.open()
        self.allow(LOOK, GUARD)
        self.step("guardAndUnguard")
        self.assertFalse(os.path.exists(os.path.join(rig.state, "daemon", "rivirev.txt")))

    def test_no_polkit_agent_in_the_session(self):
        self.open()
        self.allow(LOOK)
        for present in (True, False):
            with self.subTest(agent=present):
                self.rig.polkit_control("SetAgent", present)
                self.step("agentPresence", MORVALINE_AGENT="present" if present else "absent")
                # The probe leaves no agent of its own behind.
                self.assertEqual(self.rig.polkit_control("Registered"), 0)

    def test_the_watcher_answers_from_the_notice(self):
        rig = self.open()
        self.allow(CHANGE)
        before = rig.child("GetState")["remaining"]
        self.step_meanwhile("watcherAnswers", "watching", lambda: self.child_asks(15),
                            MORVALINE_ASKED=15)
        self.assertEqual(rig.child("GetState")["remaining"] - before, 15 * 60)

    def test_screenshots_of_each_tab(self):
        if not SHOTS:
            self.skipTest("no folder for the screenshots was given")
        from test_window import Display
        display = Display()
        try:
            rig = self.open()
            self.allow(LOOK)
            yesterday = date.today() - timedelta(days=1)
            with open(os.path.join(rig.state, USER, "usage.tsv"), "w") as f:
                f.write("# day\tplayed\tgranted\tallowance\tended\n")
                for back in range(27, 0, -1):
                    day = date.today() - timedelta(days=back)
                    played = (back * 37) % 90 + 10
                    f.write(f"{day.isoformat()}\t{played * 60}\t{(back % 4 == 0) * 900}\t"
                            f"{(75 if day.weekday() < 5 else 120) * 60}\ttime-up\n")
            del yesterday
            rig.restart_service()
            self.assertTrue(wait_for(lambda: rig.child("GetState").get("guarded")))
            self.child_asks(30)
            shots = os.path.join(self.home, "shots")
            os.makedirs(shots)
            os.chown(shots, PARENT_UID, PARENT_UID)
            self.step("screenshots", QT_QPA_PLATFORM="xcb", DISPLAY=display.name,
                      MORVALINE_SHOTS=shots)
            os.makedirs(SHOTS, exist_ok=True)
            for name in ("today", "week", "record", "guard"):
                shutil.copy(os.path.join(shots, f"parent-{name}.png"), SHOTS)
        finally:
            display.close()


if __name__ == "__main__":
    rigs.MORVALINED, rigs.POLICY = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    PROGRAM = os.path.abspath(sys.argv[3])
    SHOTS = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    unittest.main(argv=[sys.argv[0], "-v"])
