#!/usr/bin/python3
"""What a child with a standard account tries against the guard service, row by row.

    test_attacks.py MORVALINED POLICY_FILE

The service runs as root on a private system bus (never the machine's) whose configuration
includes the shipped policy file, without CAP_SYS_TIME, with stand-in logind and timedated.
The child is uid 65534 ("nobody"), through setpriv: root passes every file permission, so
every "the child cannot" runs as that uid. Time-consuming rows run the service under
libfaketime at twenty times the speed.
"""
import json
import os
import signal
import subprocess
import sys
import time
import unittest
from datetime import datetime, timedelta

import rig as rigs
from rig import (CHILD, LIMIT, PASSWORD, USER, Rig, RigCase, powered_off, said_yes,
                 settings_file, today, wait_for)


class Attacks(RigCase):
    def test_kill_or_stop_the_service(self):
        rig = self.open()
        for sig in ("-TERM", "-KILL", "-STOP"):
            self.assertNotEqual(rig.child_run(["kill", sig, str(rig.service.pid)]).returncode, 0)
        self.assertIsNone(rig.service.poll())
        self.assertTrue(rig.child("GetState")["guarded"])

    def test_read_write_replace_or_delete_the_state_file(self):
        rig = self.open()
        before = rig.file_bytes()
        folder = os.path.dirname(rig.file)
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(rig.file).st_mode & 0o777, 0o600)
        attempts = [
            ["cat", rig.file],
            ["sh", "-c", f"echo x >> '{rig.file}'"],
            ["sh", "-c", f"echo x > '{rig.file}.new' && mv '{rig.file}.new' '{rig.file}'"],
            ["rm", "-f", rig.file],
            ["rm", "-rf", folder],
            ["ls", folder],
        ]
        for argv in attempts:
            with self.subTest(argv=argv[0]):
                self.assertNotEqual(rig.child_run(argv).returncode, 0)
        self.assertEqual(rig.file_bytes(), before)

    def test_guard_or_unguard_themselves(self):
        rig = self.open()
        before = rig.file_bytes()
        for argv in ([rigs.MORVALINED, "--unguard", USER, "--state-dir", rig.state],
                     [rigs.MORVALINED, "--guard", USER, "--state-dir", rig.state]):
            with self.subTest(argv[1]):
                out = subprocess.run(CHILD + argv, input="KID1\nKID1\n", text=True,
                                     capture_output=True, env=rig.env, timeout=LIMIT)
                self.assertNotEqual(out.returncode, 0)
        self.assertEqual(rig.file_bytes(), before)

    def test_take_the_bus_name(self):
        rig = self.open()
        out = rig.child_run(["dbus-send", "--system", "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.RequestName",
                             "string:org.morvaline.Guard1", "uint32:2"])
        self.assertNotEqual(out.returncode, 0)
        self.assertIn(b"AccessDenied", out.stderr)

    def test_parent_methods_without_the_password(self):
        rig = self.open()
        before = rig.file_bytes()
        self.assertEqual(rig.child("ApplySettings", "WRONG", "00.00", "23.59", "23.00", True,
                                   False, False), -1)
        self.assertEqual(rig.child("StorePassword", "WRONG", "CHILD"), -1)
        self.assertFalse(rig.child("OpenSettings", "WRONG"))
        self.assertFalse(rig.child("Enter", "WRONG"))
        state = rig.child("GetState")
        self.assertFalse(state["free"])
        self.assertFalse(state["settingsOpen"])
        self.assertEqual(rig.file_bytes(), before)
        # Properties and anything beyond the guard's interface are closed.
        out = rig.child_run(["dbus-send", "--system", "--print-reply",
                             "--dest=org.morvaline.Guard1", "/org/morvaline/Guard1",
                             "org.freedesktop.DBus.Properties.GetAll",
                             "string:org.morvaline.Guard1"])
        self.assertIn(b"AccessDenied", out.stderr)

    def test_play_outside_the_interval_or_with_no_time_left(self):
        now = datetime.now()
        # An hour from now to two hours from now, kept inside the day.
        later = now + timedelta(hours=1)
        start, end = (later.strftime("%H.%M"), (later + timedelta(hours=1)).strftime("%H.%M"))
        if later.date() != now.date() or end < start:
            start, end = "00.00", (now - timedelta(hours=1)).strftime("%H.%M")
        rows = {"outside the interval": dict(start=start, end=end, last=today(), remaining="3600"),
                "no time left": dict(last=today(), remaining="0")}
        for name, settings in rows.items():
            with self.subTest(name):
                rig = self.open(**settings)
                self.assertFalse(rig.child("StartPlay"))
                self.assertFalse(rig.child("GetState")["playing"])
                rig.close()
                self.rig = None

    def test_service_stopped_during_play_keeps_the_time_used(self):
        rig = self.open(speed=20, last=today(), remaining="3600")
        self.assertTrue(rig.child("StartPlay"))
        # Some of the service's own seconds of play, well under its minute's save.
        self.assertTrue(wait_for(lambda: rig.child("GetState")["remaining"] <= 3590))
        os.kill(rig.service.pid, signal.SIGTERM)
        rig.service.wait(timeout=LIMIT)
        self.assertLessEqual(int(rig.slot(6)), 3590)

    def test_play_from_another_users_process(self):
        # Another user (daemon, uid 1) and root: neither is in a guarded session.
        rig = self.open(last=today(), remaining="3600")
        other = ["setpriv", "--reuid=1", "--regid=1", "--clear-groups", "--",
                 "/usr/bin/python3", rig.child_script]
        for argv in (other + ["StartPlay"], ["/usr/bin/python3", rig.child_script,
                                             "StartPlay"]):
            with self.subTest(argv[0]):
                out = subprocess.run(argv, env=rig.env, capture_output=True, text=True,
                                     timeout=LIMIT)
                self.assertFalse(json.loads(out.stdout))
        self.assertFalse(rig.child("GetState")["playing"])
        # The child's own session may.
        self.assertTrue(rig.child("StartPlay"))
        self.assertTrue(rig.child("PausePlay") > 0)

    def enter_timed(self, password):
        began = time.monotonic()
        answer = self.rig.child("Enter", password)
        return answer, time.monotonic() - began

    def test_wrong_passwords_are_slowed_more_and_more(self):
        rig = self.open()
        count_file = os.path.join(rig.state, USER, "wrong-passwords")
        # Each wrong password in a row makes the next check wait a second longer.
        waits = []
        for i in range(4):
            answer, took = self.enter_timed(f"WRONG{i}")
            self.assertFalse(answer)
            waits.append(took)
        for i, took in enumerate(waits[1:], 1):
            self.assertGreaterEqual(took, i - 0.3, waits)
        # Checks that come while one waits are taken in turn, four at most; a fifth is refused
        # at once, and is no guess.
        enters = rig.watch_calls("Enter")
        waiting = [rig.start(CHILD + ["/usr/bin/python3", rig.child_script, "Enter",
                                      json.dumps(f"WRONG{4 + i}")], stdout=subprocess.PIPE)
                   for i in range(4)]
        self.assertTrue(wait_for(lambda: enters() == 4))
        answer, took = self.enter_timed(PASSWORD)
        self.assertFalse(answer)
        # Taken, it would have come after the waiting ones' 4 + 5 + 6 + 7 s and a pause of its own.
        self.assertLess(took, 3.5)
        for w in waiting:
            self.assertFalse(json.loads(w.communicate(timeout=LIMIT)[0]))
        with open(count_file) as f:
            self.assertEqual(f.read(), "8\n")
        print(f"\nwrong passwords in a row waited {', '.join(f'{w:.1f}' for w in waits)} s; "
              "a thousand take hours (a minute each from the sixtieth on)", file=sys.stderr)
        # Kept across a restart of the service: the next check still waits.
        began = time.monotonic()
        rig.restart_service()
        self.assertTrue(wait_for(lambda: rig.child("GetState").get("guarded")))
        self.assertTrue(rig.child("Enter", PASSWORD))
        self.assertGreaterEqual(time.monotonic() - began, 7.8)
        # The parent got in: the count starts again.
        self.assertFalse(os.path.exists(count_file))

    def test_window_killed_or_stopped_during_play(self):
        for sig in (signal.SIGKILL, signal.SIGSTOP):
            with self.subTest(signal=sig.name):
                rig = self.open(speed=20, last=today(), remaining="40")
                began = time.monotonic()
                window, started = rig.child("StartPlay", hold=True)
                self.assertTrue(started)
                os.kill(window.pid, sig)
                self.assertIn("PowerOff", wait_for(lambda: "PowerOff" in rig.calls() and rig.calls()))
                # Counted to the end, not cut short by the window's going.
                self.assertGreaterEqual((time.monotonic() - began) * rig.speed, 38)
                # Used up: saved as counted at the moment of time up, a little below zero when it
                # came late (a second here is a twentieth of one).
                self.assertIn(int(rig.slot(6)), range(-5, 1))
                rig.close()
                self.rig = None

    def test_window_killed_while_the_settings_are_open(self):
        rig = self.open(speed=20)
        settings, opened = rig.child("OpenSettings", PASSWORD, hold=True)
        self.assertTrue(opened)
        held = rig.child("GetState")["offSeconds"]
        self.assertTrue(rig.child("GetState")["settingsOpen"])
        # Twenty seconds of the service's time with the parent in the settings: it waits.
        time.sleep(1)
        self.assertEqual(rig.child("GetState")["offSeconds"], held)
        os.kill(settings.pid, signal.SIGKILL)
        # The deadline runs again from where it stood, and ends in a power-off.
        self.assertTrue(wait_for(lambda: rig.child("GetState")["offSeconds"] < held))
        self.assertFalse(rig.child("GetState")["settingsOpen"])
        self.assertIn("PowerOff", wait_for(lambda: "PowerOff" in rig.calls() and rig.calls()))

    def test_no_window_in_a_new_session(self):
        rig = self.open(speed=20)
        began = time.monotonic()
        self.assertIn("PowerOff", wait_for(lambda: "PowerOff" in rig.calls() and rig.calls()))
        # Not before the 200 seconds were up (at twenty times the speed).
        self.assertGreaterEqual((time.monotonic() - began) * rig.speed, 150)

    def test_enter_frees_the_session_and_the_next_one_is_guarded(self):
        rig = self.open(speed=20)
        self.assertTrue(rig.child("Enter", PASSWORD))
        state = rig.child("GetState")
        self.assertTrue(state["free"])
        # Past where its deadline would have ended: it stood still, and no power-off came.
        time.sleep(state["offSeconds"] / rig.speed + 2)
        self.assertEqual(rig.child("GetState")["offSeconds"], state["offSeconds"])
        self.assertEqual(rig.calls(), [])
        rig.control("RemoveSession", "c1")
        rig.control("AddSession", "c2", 65534, USER)
        state = wait_for(lambda: rig.child("GetState").get("guarded") and rig.child("GetState"))
        self.assertFalse(state["free"])
        self.assertIn("PowerOff", wait_for(lambda: "PowerOff" in rig.calls() and rig.calls()))


class Hardened(RigCase):
    """What a child who tries harder does: floods, suspends, logs out and in, hides its
    window from logind."""

    def deadline_lateness(self, rig, session="c1"):
        """Seconds of real time by which the power-off came after the start deadline's end."""
        self.assertTrue(wait_for(lambda: powered_off(rig.calls()), LIMIT),
                        ("no power-off", rig.calls()))
        times = rig.control("CallTimes")
        began = next(t for what, t in times if what == f"SessionNew {session}")
        off = next(t for what, t in times if powered_off([what]))
        return off - began - 201 / rig.speed

    def test_floods_do_not_stretch_the_start_deadline(self):
        rows = {"1 connection, 128 calls in flight": ("calls", 1, 128),
                "16 connections, 128 calls each": ("calls", 16, 128),
                "64 connections, 128 calls each": ("calls", 64, 128),
                "a client that never reads its replies": ("deaf",),
                "128 waiting passwords of 1 MiB, never read": ("passwords", 128, 1 << 20)}
        for name, flood in rows.items():
            with self.subTest(name):
                rig = self.open(speed=10)
                rig.flood(*flood)
                # The child's own state still comes, and so does the parent's answer.
                self.assertTrue(rig.child("GetState")["guarded"])
                late = self.deadline_lateness(rig)
                print(f"\n{name}: the power-off came {late:+.2f} s after the deadline",
                      file=sys.stderr)
                self.assertLess(late, 2, name)
                if not os.environ.get("MORVALINE_SANITIZED"):
                    with open(f"/proc/{rig.service.pid}/status") as f:
                        rss = next(int(line.split()[1]) for line in f
                                   if line.startswith("VmRSS"))
                    self.assertLess(rss, 64 * 1024, "the service grew under the flood (KiB)")
                rig.close()
                self.rig = None

    def test_the_parent_gets_in_past_waiting_long_passwords(self):
        rig = self.open()
        rig.flood("passwords", 128, 1 << 20)
        began = time.monotonic()
        # The flood's passwords are refused at once, too long to be one: none waits in the
        # service, and the parent's own is checked.
        self.assertTrue(wait_for(lambda: said_yes(rig.child("Enter", PASSWORD)), LIMIT, step=0.5))
        self.assertLess(time.monotonic() - began, 30)
        self.assertTrue(rig.child("GetState")["free"])

    def test_a_waiting_guess_does_not_keep_the_parent_out(self):
        rig = self.open()
        # The child keeps a wrong password waiting at all times: each answer, and the next guess.
        guesses = rig.start(CHILD + ["/usr/bin/python3", rig.child_script, "--again", "Enter",
                                     json.dumps("GUESS99")], stdout=subprocess.PIPE)
        for _ in range(3):
            self.assertFalse(json.loads(guesses.stdout.readline()))
        # The parent, at the same time, once: taken after the guess that waits, not refused.
        began = time.monotonic()
        self.assertTrue(said_yes(rig.child("Enter", PASSWORD)), "the parent was refused")
        self.assertLess(time.monotonic() - began, 60)
        self.assertTrue(rig.child("GetState")["free"])
        # The journal tells of the child's tries, and has nothing typed.
        journal = rig.journal()
        self.assertIn("a wrong password for nobody in session c1 (3 in a row)", journal)
        for typed in ("GUESS99", PASSWORD):
            self.assertNotIn(typed, journal)

    def test_refused_tries_are_in_the_journal(self):
        rig = self.open()
        rig.flood("passwords", 16, 1 << 10)
        self.assertTrue(wait_for(lambda: "(16 in a row): longer than any password"
                                 in rig.journal()), rig.journal())
        self.assertNotIn("PPPP", rig.journal())

    def test_a_refused_power_off_is_asked_for_again(self):
        rows = {"a suspend under way (OperationInProgress)": "busy",
                "the child's block inhibitor (systemd 257)": "inhibited"}
        for name, mode in rows.items():
            with self.subTest(name):
                rig = self.open(speed=10)
                rig.control("SetPowerMode", mode)
                self.assertTrue(wait_for(lambda: any(c.startswith("refused") for c in rig.calls())))
                if mode == "busy":
                    # Refused and refused again; the guard goes on asking.
                    self.assertTrue(wait_for(lambda: len(
                        [c for c in rig.calls() if c.startswith("refused")]) >= 8))
                    self.assertFalse(powered_off(rig.calls()))
                    rig.control("SetPowerMode", "")
                    rig.control("Sleep", False)
                self.assertTrue(wait_for(lambda: powered_off(rig.calls())), rig.calls())
                if mode == "inhibited":
                    self.assertIn("PowerOffWithFlags 16", rig.calls())
                rig.close()
                self.rig = None

    def test_the_parents_ok_is_taken_while_the_child_floods_closes(self):
        rig = self.open(speed=20)
        settings, opened = rig.child("OpenSettings", PASSWORD, hold=True)
        self.assertTrue(opened)
        # The child's own CloseSettings from another process of the session, without end: not
        # the holder's, so they close nothing, and must leave the parent's OK its answer.
        rig.flood("calls", 1, 8, "CloseSettings", "false")
        self.assertTrue(rig.child("GetState")["settingsOpen"])
        self.assertIsNone(rig.again(settings, "CloseSettings", True), "the parent's OK was refused")
        state = rig.child("GetState")
        self.assertFalse(state["settingsOpen"])
        self.assertFalse(state["free"])
        # OK starts the deadline again from 200, and it runs out.
        self.assertGreater(state["offSeconds"], 150)
        self.assertTrue(wait_for(lambda: powered_off(rig.calls())))

    def test_settings_held_by_a_stopped_window_close_by_themselves(self):
        rig = self.open(speed=20)
        log = os.path.join(rig.base, "pings.log")
        with open(log, "w") as out:
            rig.start(["dbus-monitor", "--address", rig.address,
                       "type='method_call',interface='org.freedesktop.DBus.Peer',member='Ping'"],
                      stdout=out, stderr=subprocess.DEVNULL)

        def pings_to_windows():
            # The service's pings of the window; the rig's own pings go to the service's name.
            with open(log) as f:
                return sum(1 for line in f
                           if "member=Ping" in line and "destination=:" in line)
        settings, opened = rig.child("OpenSettings", PASSWORD, hold=True)
        self.assertTrue(opened)
        held = rig.child("GetState")["offSeconds"]
        # A window that answers keeps them open as long as the parent likes, past many pings.
        self.assertTrue(wait_for(lambda: pings_to_windows() >= 4), "the window was not pinged")
        state = rig.child("GetState")
        self.assertTrue(state["settingsOpen"])
        self.assertEqual(state["offSeconds"], held)
        # Stopped (as a child's kill -STOP would), it answers nothing: the settings close
        # within five minutes of the service's time, and the deadline runs on to the power-off.
        os.kill(settings.pid, signal.SIGSTOP)
        stopped = time.monotonic()
        self.assertTrue(wait_for(lambda: not rig.child("GetState")["settingsOpen"]),
                        "the stopped window still holds the settings")
        self.assertLess((time.monotonic() - stopped) * rig.speed, 5 * 60)
        self.assertLess(rig.child("GetState")["offSeconds"], held + 1)
        self.assertTrue(wait_for(lambda: powered_off(rig.calls())))

    def test_power_button_during_a_suspend(self):
        rig = self.open()
        rig.control("Sleep", True)
        rig.control("SetPowerMode", "busy")
        self.assertTrue(rig.child("PowerOff"))
        self.assertTrue(wait_for(lambda: any(c.startswith("refused") for c in rig.calls())))
        # Up again: asked for at once, not after the next retry (5 s on).
        rig.control("SetPowerMode", "")
        rig.control("Sleep", False)
        self.assertTrue(wait_for(lambda: powered_off(rig.calls())))
        times = rig.control("CallTimes")
        resumed = next(t for what, t in times if what == "Resume")
        off = next(t for what, t in times if powered_off([what]))
        self.assertLess(off - resumed, 2)

    def test_log_out_at_190_seconds_and_in_again(self):
        rig = self.open(speed=10)
        self.assertTrue(wait_for(lambda: rig.child("GetState")["offSeconds"] <= 12))
        rig.control("RemoveSession", "c1")
        rig.control("AddSession", "c2", 65534, USER)
        state = wait_for(lambda: rig.child("GetState").get("guarded") and rig.child("GetState"))
        self.assertLessEqual(state["offSeconds"], 12)
        self.assertTrue(wait_for(lambda: powered_off(rig.calls())))
        times = dict(rig.control("CallTimes"))
        self.assertLess(min(t for c, t in rig.control("CallTimes") if c == "PowerOff")
                        - times["SessionNew c1"], (201 + 20) / rig.speed + 2)

    def test_a_manager_session_is_not_guarded(self):
        rig = self.open(speed=10)
        self.assertTrue(rig.child("Enter", PASSWORD))
        # logind 256 and later: a session of the user's service manager.
        rig.control("AddSessionOfClass", "m1", 65534, USER, "manager")
        time.sleep(0.5)
        began = time.monotonic()
        # Past where a deadline of its own would have ended.
        self.assertFalse(wait_for(lambda: powered_off(rig.calls()), 201 / rig.speed + 3))
        self.assertGreaterEqual(time.monotonic() - began, 201 / rig.speed)
        # The child's processes there still belong to the guarded graphical session.
        self.assertTrue(rig.child("GetState")["free"])

    def test_a_window_outside_any_session_finds_the_users_session(self):
        rig = self.open()
        rig.control("Unplace", 65534, True)
        state = rig.child("GetState")
        self.assertTrue(state["guarded"], state)
        self.assertTrue(rig.child("Enter", PASSWORD))
        self.assertTrue(rig.child("GetState")["free"])


class Logins(RigCase):
    """Logins the service must not miss: a process of the child's outside any session (a
    lingering user unit, a cron job) floods the service with large messages from before the
    child logs in to half a minute after; logind's word of a login or a log-out is lost."""

    def flooded_login(self, kind):
        rig = self.open(session=False)
        flood = rig.flood("large", 4, kind)
        rig.control("AddSession", "c1", 65534, USER)
        time.sleep(30)  # the flood's own length, after the login
        rig.end(flood)
        # The service reads on: once the bus has handed it what it still held, the child's
        # own call is answered (it answered nobody again once, its reading stopped for good).
        self.assertTrue(wait_for(lambda: "error" not in rig.child("GetState"), 30),
                        "the service was deaf after the flood")
        self.assertTrue(wait_for(lambda: rig.child("GetState").get("guarded")),
                        "the login was never guarded")
        self.assertTrue(wait_for(lambda: powered_off(rig.calls()), 300), "no power-off")
        self.assertNotIn("QSocketNotifier", rig.journal())
        times = rig.control("CallTimes")
        began = next(t for what, t in times if what == "SessionNew c1")
        off = next(t for what, t in times if powered_off([what]))
        print(f"\nthe power-off came {off - began:.1f} s after the login", file=sys.stderr)
        self.assertLess(abs(off - began - 200), 15)

    def test_calls_of_8_mib_do_not_hide_a_login(self):
        self.flooded_login("call")

    def test_unicast_signals_of_8_mib_do_not_hide_a_login(self):
        self.flooded_login("signal")

    def test_a_login_and_a_log_out_without_a_signal_are_found(self):
        rig = self.open(session=False)
        rig.control("Quiet", True)
        began = time.monotonic()
        rig.control("AddSession", "c1", 65534, USER)
        state = wait_for(lambda: rig.child("GetState").get("guarded") and rig.child("GetState"))
        self.assertTrue(state, "the login was never found")
        found = time.monotonic() - began
        self.assertLess(found, 60 + 10)
        # Counted from logind's time of the login, not from when the service found it.
        self.assertLessEqual(state["offSeconds"], 200 - int(found) + 1, (found, state))
        self.assertIn("session c1 of nobody was found by a look at logind's sessions",
                      rig.journal())
        rig.control("RemoveSession", "c1")
        self.assertTrue(wait_for(lambda: "session c1 ended without a word from logind"
                                 in rig.journal()), "the log-out was never found")


if __name__ == "__main__":
    rigs.MORVALINED, rigs.POLICY = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
