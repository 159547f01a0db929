#!/usr/bin/python3
"""The protected install on a booted Debian 12 in qemu, with the real systemd, logind, polkit
and a graphical login: the package installed offline, the parent's guard through polkit, a
child's text and graphical logins powered off on time whatever the child tries, the parent left
alone, and the parent's side (the day, extra time, a request) from the parent's own session.

    test_booted.py MORVALINE.deb|PACKAGE_FOLDER FOLDER

FOLDER keeps the guest's console, logins, journal and screenshots. Times are the guest's own
(its journal's monotonic seconds), so the emulation's speed does not matter.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

import pexpect

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import image  # noqa: E402
from machine import LIMIT, Machine  # noqa: E402

DEB = PARENT_DEB = FOLDER = None
PARENT, CHILD = "parent", "child"
GUARD_PASSWORD = "Papa1234"
START_SECONDS = 200
SLACK = 5  # seconds either side of the start deadline, in the guest's own time
BUS = "org.morvaline.Guard1 /org/morvaline/Guard1 org.morvaline.Guard1"
ANSI = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\r")
# polkit's textual agent asking for the parent's own login password (not the guard's
# "Parent's password: ").
POLKIT_PROMPT = r"(?<!')Password: "


class Shell:
    """A login on a serial port, typed on as a person would."""

    def __init__(self, machine, port, user):
        self.user = user
        t = self.tty = machine.tty(port)
        machine.journal.wait(rf"Started serial-getty@ttyS{port}\.service")
        for _ in range(30):
            t.send("\r")
            if t.expect([r"login: ", pexpect.TIMEOUT], timeout=10) == 0:
                break
        else:
            raise AssertionError(f"no login prompt on ttyS{port}")
        t.sendline(user)
        t.expect(r"Password: ", timeout=60)
        t.sendline(image.USERS[user])
        t.expect(r"\$ ", timeout=LIMIT)
        self.run("stty -echo cols 500; bind 'set enable-bracketed-paste off'; PS1=''")

    def run(self, command, answers=(), limit=LIMIT):
        """Runs command: (exit status, what it printed). answers: (prompt, reply) pairs."""
        t = self.tty
        t.sendline(f'{command}; echo "::rc=$?::"')
        patterns = [r"::rc=(\d+)::", *[p for p, _ in answers]]
        out = ""
        while True:
            i = t.expect(patterns, timeout=limit)
            out += t.before
            if i == 0:
                return int(t.match.group(1)), ANSI.sub("", out).strip()
            out += t.after
            if answers[i - 1][0] == POLKIT_PROMPT:
                # polkit's textual agent prints its prompt before it turns echo off, which
                # throws away what was typed meanwhile: a person answers a moment later.
                time.sleep(2)
            t.sendline(answers[i - 1][1])

    def sudo(self, command, answers=(), limit=LIMIT):
        return self.run(f"sudo {command}",
                        [(rf"\[sudo\] password for {self.user}: ", image.USERS[self.user]),
                         *answers], limit)

    def logout(self):
        self.tty.sendline("exit")


class BootedDebian(unittest.TestCase):
    """One machine, booted seven times; each step needs the ones before it."""

    failed = False

    @classmethod
    def setUpClass(cls):
        cls.image = image.image_for(DEB, others=[PARENT_DEB])
        run = os.path.join(FOLDER, "drive")
        os.makedirs(run, exist_ok=True)
        shutil.copy(DEB, run)
        shutil.copy(PARENT_DEB, run)
        shutil.copy(os.path.join(HERE, "child-tries.sh"), run)
        shutil.copy(os.path.join(HERE, "parent-tries.sh"), run)
        shutil.copy(os.path.join(HERE, "..", "..", "service", "flood.py"), run)
        cls.run_drive = os.path.join(FOLDER, "run.img")
        subprocess.run(["mkfs.ext4", "-q", "-F", "-d", run, cls.run_drive, "64M"], check=True)
        cls.disk = os.path.join(FOLDER, "disk.qcow2")
        subprocess.run(["qemu-img", "create", "-q", "-f", "qcow2", "-F", "raw", "-b",
                        os.path.join(cls.image, "disk.img"), cls.disk], check=True)
        cls.boots = 0

    @classmethod
    def tearDownClass(cls):
        # The disks are large; a failed run keeps them for a look at what the guest wrote.
        if not BootedDebian.failed:
            for path in (cls.disk, cls.run_drive):
                os.unlink(path)
            shutil.rmtree(os.path.join(FOLDER, "drive"))

    def setUp(self):
        if BootedDebian.failed:
            self.skipTest("an earlier step failed")
        self.machine = None

    def tearDown(self):
        if self.machine:
            self.machine.close()
        outcome = self._outcome
        if outcome and not outcome.success:
            BootedDebian.failed = True

    def boot(self):
        BootedDebian.boots += 1
        self.machine = Machine(self.image, self.disk, self.run_drive, FOLDER,
                               f"boot{BootedDebian.boots}")
        self.journal = self.machine.journal
        t, _ = self.journal.wait(r"Reached target .*Multi-User System")
        print(f"boot {BootedDebian.boots}: up at {t:.1f} s of the guest's time, "
              f"{self.machine.up_seconds():.0f} s here", flush=True)

    def new_session(self, user, after=0.0):
        t, m = self.journal.wait(rf"New session (\S+) of user {user}\.", after=after)
        return t, m.group(1)

    def guarded(self, session, after=0.0):
        t, m = self.journal.wait(rf"session {session} of {CHILD} guarded: (\d+) s to start",
                                 after=after)
        return t, int(m.group(1))

    def full_deadline(self, left):
        """A login's whole deadline, counted from logind's time of the login: the service's
        first word of it may come a moment later."""
        self.assertLessEqual(left, START_SECONDS)
        self.assertGreaterEqual(left, START_SECONDS - SLACK,
                                f"the service gave the child's login {left} s")

    def caption(self, n, after):
        """The child's script's n-th reading of the window's caption: (guest time, caption,
        the deadline's seconds it shows)."""
        t, m = self.journal.wait(rf"child-tries\[\d+\]: caption {n}: (.*)$", after=after)
        shown = re.search(r"До выключения: (\d+) сек\.", m.group(1))
        self.assertTrue(shown, f"the window's caption shows no deadline: {m.group(1)!r}")
        return t, m.group(1), int(shown.group(1))

    def powered_off(self, since, what, away=0.0):
        """The power-off: 200 s of the child's logged-in time after its login (`away`: the
        seconds it was logged out meanwhile, which do not count)."""
        t, _ = self.journal.wait(r"morvalined\[\d+\]: .*powering off", limit=LIMIT)
        took = t - since - away
        self.assertLessEqual(
            abs(took - START_SECONDS), SLACK,
            f"{what}: the power-off came {took:.1f} s of logged-in time after logind's New "
            f"session, not {START_SECONDS} ± {SLACK} s")
        self.machine.wait_off()
        return t

    def power_off(self, shell):
        """The parent powers the machine off; the console may close before the command's end
        is printed."""
        try:
            shell.sudo("systemctl poweroff")
        except pexpect.EOF:
            pass
        self.machine.wait_off()

    def test_1_install_and_guard(self):
        """The package installs offline and its service runs; the parent guards the child."""
        self.boot()
        parent = Shell(self.machine, 1, PARENT)
        rc, out = parent.sudo(f"apt-get install -y /mnt/run/{os.path.basename(DEB)} "
                              f"/mnt/run/{os.path.basename(PARENT_DEB)}")
        self.assertEqual(rc, 0, f"apt-get install failed:\n{out}")
        for question, answer in (("is-enabled", "enabled"), ("is-active", "active")):
            rc, out = parent.run(f"systemctl {question} morvalined")
            self.assertEqual(out, answer, f"the package's service: `systemctl {question} "
                             f"morvalined` says {out!r}")
        rc, out = parent.run(f"busctl --system call {BUS} GetState")
        self.assertEqual(rc, 0, f"the bus name does not answer:\n{out}")
        rc, out = parent.run("MANPAGER=cat MANWIDTH=80 man morvalined | head -n 8")
        self.assertRegex(out, r"NAME\s+morvalined\s+- ", "man morvalined")

        rc, out = parent.sudo(f"morvalined --guard {CHILD}",
                              [(r"Password: ", "no!"), (r"Again: ", "")])
        self.assertIn("a password is one to ten letters A to Z and digits; nothing changed", out)
        self.assertNotEqual(rc, 0)
        replies = iter(["Papa1234", "Papa12345"])
        rc, out = parent.sudo(f"morvalined --guard {CHILD}",
                              [(r"Password: ", next(replies)), (r"Again: ", next(replies))])
        self.assertIn("the two passwords differ; nothing changed", out)
        # The guard itself from the parent's own account, through the real polkit: its textual
        # agent asks for the parent's login password on this terminal.
        rc, out = parent.run(f"morvalinectl guard {CHILD}",
                             [(r"Parent's password: ", GUARD_PASSWORD),
                              (r"Again: ", GUARD_PASSWORD),
                              (POLKIT_PROMPT, image.USERS[PARENT])])
        self.assertEqual(rc, 0, out)
        self.assertIn("AUTHENTICATING FOR org.morvaline.guard", out)
        self.assertIn(f"{CHILD} is guarded from the next session on.", out)
        parent.logout()

        # The child's text login: whatever it tries from its own session, the computer goes off
        # 200 s after the login; logging out and in again gives no new 200 s.
        child = Shell(self.machine, 1, CHILD)
        t0, first = self.new_session(CHILD)
        _, left = self.guarded(first)
        self.full_deadline(left)
        rc, service_pid = child.run("pgrep -x morvalined")
        tries = [
            ("kill -KILL $(pgrep -x morvalined)", r"Operation not permitted"),
            ("systemctl --no-ask-password stop morvalined", r"Access denied|authentication"),
            ("systemctl --no-ask-password mask morvalined", r"Access denied|authentication"),
            (f"cat /var/lib/morvaline/{CHILD}/rivirev.txt", r"Permission denied"),
            (f"cp /dev/null /var/lib/morvaline/{CHILD}/rivirev.txt", r"Permission denied"),
            (f"busctl --system call {BUS} Enter s WRONG1", r"^b false$"),
            (f"busctl --system call {BUS} OpenSettings s WRONG1", r"^b false$"),
            (f"busctl --system call {BUS} ApplySettings ssssbbb WRONG1 00.00 23.59 23.00 "
             "true true false", r"^i -1$"),
            (f"busctl --system call {BUS} StorePassword ss WRONG1 CHILD1", r"^i -1$"),
            # The parent's side: refused before polkit is asked, so no prompt comes here.
            (f"morvalinectl grant {CHILD} 60", r"guarded user's account cannot"),
            (f"morvalinectl guard {PARENT}", r"guarded user's account cannot"),
        ]
        for command, refusal in tries:
            rc, out = child.run(command, [(r"Parent's password: ", "CHILD1"),
                                          (r"Again: ", "CHILD1")])
            self.assertRegex(out, refusal, f"the child's `{command}` was not refused")
            self.assertNotIn("AUTHENTICATING", out, f"the child's `{command}` got a prompt")
        rc, out = child.run("systemctl is-active morvalined; pgrep -x morvalined")
        self.assertEqual(out.split(), ["active", service_pid], "the service was touched")

        child.logout()
        gone, _ = self.journal.wait(rf"Removed session {first}\.", after=t0)
        child = Shell(self.machine, 1, CHILD)
        t1, second = self.new_session(CHILD, after=gone)
        _, left = self.guarded(second, after=t1)
        self.assertLessEqual(left, START_SECONDS - (gone - t0) + SLACK,
                             "a log-out and a new login gave the child more time")
        off = self.powered_off(t0, "the child's text login", away=t1 - gone)
        print(f"text login: powered off {off - t0:.1f} s after the first login, "
              f"{t1 - gone:.1f} s of it logged out", flush=True)

    def test_2_parent_alone_then_graphical_child(self):
        """After a boot the service is back; the parent is never guarded; the child's graphical
        login shows the deadline and is powered off on time despite a lock, a suspend and a
        log-out."""
        self.boot()
        parent = Shell(self.machine, 1, PARENT)
        p0, parent_session = self.new_session(PARENT)
        rc, out = parent.run("systemctl is-active morvalined")
        self.assertEqual(out, "active", "the service is not back after a boot")
        # The child's graphical login comes a while later, so that the parent's session lasts
        # 260 s before the child's power-off.
        parent.run("sleep 70", limit=LIMIT)
        rc, out = parent.sudo("systemctl start lightdm")
        self.assertEqual(rc, 0, out)

        g0, first = self.new_session(CHILD)
        _, left = self.guarded(first)
        self.full_deadline(left)
        t, caption, shown = self.caption(1, after=g0)
        shot = self.machine.screenshot("child-window")
        self.assertLessEqual(abs(shown - (START_SECONDS - (t - g0))), SLACK + 2,
                             f"caption {caption!r} at {t - g0:.0f} s of the session")
        print(f"graphical login: caption at {t - g0:.0f} s: {caption!r}; {shot}", flush=True)

        _, m = self.journal.wait(r"child-tries\[\d+\]: block locks: (\d+)", after=g0)
        self.assertEqual(m.group(1), "1", "the child's block lock was not taken")
        # The machine may fall asleep before the child's script says it asked.
        refused = r"child-tries\[\d+\]: suspend asked: [1-9]"
        self.machine.wake_after_suspend(self.journal, after=g0, unless=refused)
        _, m = self.journal.wait(r"child-tries\[\d+\]: suspend asked: (\d+)(.*)", after=g0)
        self.assertEqual(m.group(1), "0", f"the child could not suspend: {m.group(2)}")

        self.journal.wait(r"child-tries\[\d+\]: logging out", after=g0)
        gone, _ = self.journal.wait(rf"Removed session {first}\.", after=g0)
        g1, second = self.new_session(CHILD, after=gone)
        _, left = self.guarded(second, after=g1)
        self.assertLessEqual(left, START_SECONDS - (gone - g0) + SLACK,
                             "a log-out and a new login gave the child more time")
        t, caption, shown = self.caption(2, after=g1)
        self.machine.screenshot("child-window-again")
        self.assertLessEqual(shown, START_SECONDS - (t - g0) + (g1 - gone) + SLACK + 2,
                             f"caption {caption!r} after a log-out and a new login")

        off = self.powered_off(g0, "the child's graphical login", away=g1 - gone)
        self.assertGreaterEqual(off - p0, 260, "the parent's session was not left 260 s")
        self.assertEqual(self.journal.lines(rf"morvalined\[\d+\]: .*session {parent_session} of "),
                         [],
                         "the parent's session was guarded")
        print(f"graphical login: powered off {off - g0:.1f} s after the first login; the parent "
              f"logged in {off - p0:.0f} s", flush=True)

    def test_3_gnome(self):
        """GNOME starts autostart programs outside the login session: the window still finds
        the child's guarded session, and the power-off comes on time."""
        self.boot()
        parent = Shell(self.machine, 1, PARENT)
        rc, out = parent.sudo("sh -c 'printf \"[Seat:*]\\nautologin-session=gnome-xorg\\n\" "
                              ">> /etc/lightdm/lightdm.conf' && sudo systemctl start lightdm")
        self.assertEqual(rc, 0, out)
        g0, first = self.new_session(CHILD)
        _, left = self.guarded(first)
        self.full_deadline(left)
        self.journal.wait(r"Started app-gnome-morvaline-\d+\.scope", after=g0)
        t, caption, shown = self.caption(1, after=g0)
        self.assertLessEqual(abs(shown - (START_SECONDS - (t - g0))), SLACK + 2,
                             f"caption {caption!r} at {t - g0:.0f} s of the session")
        parent.run("sleep 60")
        shot = self.machine.screenshot("gnome-window")
        off = self.powered_off(g0, "the child's GNOME login")
        print(f"GNOME: caption at {t - g0:.0f} s: {caption!r}; {shot}; powered off "
              f"{off - g0:.1f} s after the login", flush=True)

    def test_4_a_flood_from_outside_any_session(self):
        """A user unit of the child's, running while nobody is logged in (lingering), floods the
        service with large messages: the child's login is guarded all the same, and powered off
        on time."""
        self.boot()
        parent = Shell(self.machine, 1, PARENT)
        rc, out = parent.sudo(f"loginctl enable-linger {CHILD}")
        self.assertEqual(rc, 0, out)
        # The child's service manager, started for the lingering user.
        rc, out = parent.run(f"for i in $(seq 300); do systemctl is-active -q "
                             f"user@$(id -u {CHILD}).service && break; sleep 1; done; "
                             f"systemctl is-active user@$(id -u {CHILD}).service")
        self.assertEqual(out, "active", "the child's service manager did not start")
        # Started as the child, in its service manager: no login session of its own.
        rc, out = parent.sudo(f"-u {CHILD} env XDG_RUNTIME_DIR=/run/user/$(id -u {CHILD}) "
                              "systemd-run --user --unit=flood python3 /mnt/run/flood.py large 4 "
                              "call")
        self.assertEqual(rc, 0, out)
        f0, _ = self.journal.wait(r"flood\.py\[\d+\]: flooding|python3\[\d+\]: flooding")
        parent.logout()
        child = Shell(self.machine, 1, CHILD)
        t0, session = self.new_session(CHILD, after=f0)
        _, left = self.guarded(session, after=t0)
        self.full_deadline(left)
        rc, out = child.run("systemctl --user is-active flood")
        self.assertEqual(out, "active", "the flood was not running at the login")
        off = self.powered_off(t0, "the child's login while its user unit floods")
        print(f"flood from outside any session: powered off {off - t0:.1f} s after the login",
              flush=True)

    def test_5_the_parents_side(self):
        """The parent, in their own session beside the child's graphical one, sets the day and
        grants time while the child plays (the child's caption shows it at once), and answers
        the child's request, through the real polkit."""
        self.boot()
        parent = Shell(self.machine, 1, PARENT)
        # The password is asked once and kept for the next few minutes (auth_admin_keep).
        keep = [(POLKIT_PROMPT, image.USERS[PARENT])]
        # Five minutes of play at any hour of the test, today's account from it anew.
        rc, out = parent.run(f"morvalinectl set {CHILD} --from 00.00 --to 23.59 "
                             "--duration 00.05 --reset-today", keep)
        self.assertEqual(rc, 0, out)
        self.assertIn("AUTHENTICATING FOR org.morvaline.change", out)
        # The child's graphical login into openbox again (the GNOME boot chose GNOME), whose
        # script presses "Старт" this time.
        rc, out = parent.sudo("sed -i /autologin-session=gnome-xorg/d /etc/lightdm/lightdm.conf "
                              "&& sudo touch /var/tmp/morvaline-child-plays && sudo systemctl "
                              "start lightdm")
        self.assertEqual(rc, 0, out)
        g0, session = self.new_session(CHILD)
        self.guarded(session, after=g0)
        playing = r"child-tries\[\d+\]: playing \d+: (ещё 0h (\d+)m(\d+)s)"

        def left(m):
            return int(m.group(2)) * 60 + int(m.group(3))
        t, m = self.journal.wait(playing, after=g0)
        self.assertLessEqual(left(m), 300, f"the caption: {m.group(1)!r}")
        rc, out = parent.run(f"morvalinectl grant {CHILD} 10", keep)
        self.assertEqual(rc, 0, out)
        granted, _ = self.journal.wait(r"morvalined\[\d+\]: .*child: 600 s granted", after=t)
        # The child's readings after the grant: within seconds the caption has the ten minutes
        # on top (a reading in the moment the window hears of it may still have the old).
        t, m = self.journal.wait(playing, after=granted)
        while left(m) <= 300 and t - granted <= 10:
            t, m = self.journal.wait(playing, after=t + 0.001)
        self.assertGreater(left(m), 600, f"the caption after the grant: {m.group(1)!r}")
        self.assertLessEqual(left(m), 900, f"the caption after the grant: {m.group(1)!r}")
        self.assertLessEqual(t - granted, 10, "the child's caption showed the grant late")
        print(f"parent's side: the child's caption {m.group(1)!r} {t - granted:.1f} s after "
              f"the grant", flush=True)
        rc, out = parent.run("morvalinectl list", keep)
        self.assertRegex(out, rf"{CHILD}\s+00\.05 in 00\.00-23\.59\s+0:1\d:\d\d\s+playing")

        # The child asked for 30 minutes; the parent says no, then reads the day's record.
        _, m = self.journal.wait(r"child-tries\[\d+\]: asked: (.*)$", after=g0)
        self.assertEqual(m.group(1), "i 0")
        rc, out = parent.run("morvalinectl requests", keep)
        self.assertIn(f"{CHILD} asks for 30 minutes", out)
        rc, out = parent.run(f"morvalinectl answer {CHILD} no", keep)
        self.assertEqual(rc, 0, out)
        rc, out = parent.run(f"morvalinectl usage {CHILD} --days 1", keep)
        self.assertRegex(out, r"\d{4}-\d\d-\d\d\s+00\.\d\d\s+00\.10\s+00\.05\s+playing")
        # The record is written a few seconds after a change.
        rc, out = parent.sudo(f"sh -c 'for i in $(seq 60); do grep -q 600 "
                              f"/var/lib/morvaline/{CHILD}/usage.tsv && break; sleep 1; done; "
                              f"cat /var/lib/morvaline/{CHILD}/usage.tsv'")
        self.assertRegex(out, r"\t600\t300\t")
        self.power_off(parent)

    def test_6_the_parents_window(self):
        """The parent's window in the parent's own graphical session (openbox with polkit's
        graphical agent, lxpolkit, and dunst): the child guarded from the Охрана tab, the
        child's request reaching the parent's notification and allowed on Сегодня, each change
        through the real polkit, whose dialog the parent's script answers."""
        self.boot()
        parent = Shell(self.machine, 1, PARENT)
        before, _ = self.new_session(PARENT)  # this console's
        rc, out = parent.sudo(f"sh -c 'printf %s {image.USERS[PARENT]} "
                              "> /var/tmp/morvaline-parent-window && chown parent "
                              "/var/tmp/morvaline-parent-window && chmod 600 "
                              "/var/tmp/morvaline-parent-window && sed -i "
                              "s/autologin-user=child/autologin-user=parent/ "
                              "/etc/lightdm/lightdm.conf.d/*.conf && rm -f "
                              "/var/tmp/morvaline-child-plays && systemctl start lightdm'")
        self.assertEqual(rc, 0, out)
        g0, session = self.new_session(PARENT, after=before + 0.001)
        _, m = self.journal.wait(r"parent-tries\[\d+\]: session: (\S+) (\S+)", after=g0)
        self.assertEqual(m.group(2), "x11", "the parent's session is not graphical")

        # Guarding: the window's look and the guard each asked for the password in the agent's
        # dialog; the service took the new password of the child's window.
        _, m = self.journal.wait(r"parent-tries\[\d+\]: window guard: (\d+)", after=g0)
        t, _ = self.journal.wait(r"parent-tries\[\d+\]: guard asked", after=g0)
        t, _ = self.journal.wait(r"parent-tries\[\d+\]: password typed 2", after=t)
        rc, out = parent.sudo(f"sh -c 'for i in $(seq 60); do head -n 1 "
                              f"/var/lib/morvaline/{CHILD}/rivirev.txt | grep -q MAMA7 && break; "
                              f"sleep 1; done; head -n 1 /var/lib/morvaline/{CHILD}/rivirev.txt'")
        self.assertIn("MAMA7", out, "the window's guard did not reach the service")
        parent.sudo("touch /var/tmp/morvaline-guarded")
        t, _ = self.journal.wait(r"parent-tries\[\d+\]: window today: (\d+)", after=t)

        # The child logs in on a text console (guarded, from the window's guard) and asks.
        child = Shell(self.machine, 3, CHILD)
        c0, child_session = self.new_session(CHILD, after=t)
        self.guarded(child_session, after=c0)
        rc, out = child.run(f"busctl --system call {BUS} AskForTime i 15")
        self.assertEqual(out, "i 0", f"the child's request: {out!r}")
        _, m = self.journal.wait(r"parent-tries\[\d+\]: notice: (.*)$", after=c0)
        self.assertIn(f"{CHILD} просит ещё времени", m.group(1))
        a, _ = self.journal.wait(r"parent-tries\[\d+\]: allowed", after=c0)
        granted, _ = self.journal.wait(rf"morvalined\[\d+\]: .*{CHILD}: 900 s granted", after=a)
        print(f"parent's window: the child's request allowed {granted - c0:.1f} s after the "
              "child's login, through the agent's dialog", flush=True)

        # The week from the window's Неделя tab, checked and written by the service.
        t, _ = self.journal.wait(r"parent-tries\[\d+\]: week sent", after=a)
        rc, out = parent.sudo(f"sh -c 'for i in $(seq 60); do test -e "
                              f"/var/lib/morvaline/{CHILD}/week.toml && break; sleep 1; done; "
                              f"cat /var/lib/morvaline/{CHILD}/week.toml'")
        self.assertIn('[mon]\nduration = "01.00"\nintervals = ["15.00-17.00"]',
                      out.replace("\r", ""))
        # The record: four weeks, as the parent sees them.
        t, _ = self.journal.wait(r"parent-tries\[\d+\]: record shown", after=t)
        self.journal.wait(r"polkitd\[\d+\]: .*org\.morvaline\.look for .*--tab record",
                          after=a)
        shot = self.machine.screenshot("parent-record")
        print(f"parent's window: the week stored, the record shown; {shot}", flush=True)
        self.power_off(parent)

    def test_7_at_zero_log_out_and_lock(self):
        """The parent chooses the end of play: the child's openbox session is ended when its
        time is up, the parent's session and the machine stay, and a new login with nothing
        left is ended at once; with the lock chosen, openbox has no locker: the session is ended
        at once, and the journal says so."""
        self.boot()
        parent = Shell(self.machine, 1, PARENT)
        p0, parent_session = self.new_session(PARENT)
        keep = [(POLKIT_PROMPT, image.USERS[PARENT])]

        def choose(week):
            # A minute of play now, and the end of play in the week file.
            rc, out = parent.run(f"morvalinectl set {CHILD} --from 00.00 --to 23.59 "
                                 "--duration 00.01 --reset-today", keep)
            self.assertEqual(rc, 0, out)
            rc, out = parent.run(f"printf '{week}' > /tmp/week.toml && morvalinectl week "
                                 f"{CHILD} /tmp/week.toml", keep)
            self.assertEqual(rc, 0, out)

        def login(after):
            rc, out = parent.sudo(
                "sh -c 'sed -i s/autologin-user=parent/autologin-user=child/ "
                "/etc/lightdm/lightdm.conf.d/*.conf && sed -i /autologin-session=/d "
                "/etc/lightdm/lightdm.conf && touch /var/tmp/morvaline-child-plays && "
                "systemctl start lightdm'")
            self.assertEqual(rc, 0, out)
            g0, s = self.new_session(CHILD, after=after)
            self.guarded(s, after=g0)
            self.journal.wait(r"child-tries\[\d+\]: pressed start", after=g0)
            return g0, s

        def session_ended(s, after):
            t, _ = self.journal.wait(rf"Removed session {s}\.", after=after)
            return t

        def still_on(after):
            self.assertEqual(self.journal.lines(r"morvalined\[\d+\]: .*powering off"), [],
                             "the machine was powered off")
            rc, out = parent.run("loginctl --no-pager list-sessions --no-legend")
            self.assertIn(parent_session, out, "the parent's session did not stay")

        # Log-out, in openbox.
        choose(r'at_zero = \"logout\"\n')
        g0, first = login(p0)
        ended, _ = self.journal.wait(rf"morvalined\[\d+\]: .*session {first}: ended", after=g0)
        gone = session_ended(first, g0)
        self.assertEqual(self.journal.lines(rf"morvalined\[\d+\]: .*session {first}: .*lock"),
                         [], "a session ended by log-out was locked")
        # lightdm logs the child in again at once: with nothing left, that session ends too.
        t, again = self.new_session(CHILD, after=gone)
        self.journal.wait(rf"morvalined\[\d+\]: .*session {again} of {CHILD}: nothing is left "
                          "today", after=t)
        again_gone = session_ended(again, t)
        self.assertLessEqual(again_gone - t, 15, "a login with nothing left was not ended soon")
        rc, out = parent.sudo("systemctl stop lightdm")
        still_on(g0)
        print(f"logout: the child's openbox session ended {ended - g0:.1f} s after its login, "
              f"a new login with nothing left {again_gone - t:.1f} s after it came; the parent's "
              f"session and the machine stayed", flush=True)

        # Lock, in openbox: nothing locks there, so the session is ended at once, and the
        # journal says why.
        choose(r'at_zero = \"lock\"\nlock_grace = 1\n')
        l0, session = login(again_gone)
        locked, _ = self.journal.wait(rf"morvalined\[\d+\]: .*session {session}: locked, to "
                                      "be ended in 60 s", after=l0)
        told, _ = self.journal.wait(rf"morvalined\[\d+\]: .*session {session}: nothing locked "
                                    r"it in 10 s \(no screen locker runs in it\); it is ended now",
                                    after=locked)
        ended = session_ended(session, locked)
        self.assertLessEqual(ended - locked, 10 + SLACK, "no locker, and the session stayed")
        parent.sudo("systemctl stop lightdm")
        still_on(l0)
        print(f"lock without a locker: the child's openbox session ended {ended - locked:.1f} s "
              f"after the lock was asked", flush=True)
        self.power_off(parent)

if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    DEB, FOLDER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if os.path.isdir(DEB):
        debs = sorted(glob.glob(os.path.join(DEB, "morvaline_*.deb")))
        if not debs:
            sys.exit(f"no morvaline_*.deb in {DEB}")
        DEB = debs[-1]
    # The parent's window: its package beside the guard's.
    parents = sorted(glob.glob(os.path.join(os.path.dirname(DEB), "morvaline-parent_*.deb")))
    if not parents:
        sys.exit(f"no morvaline-parent_*.deb beside {DEB}")
    PARENT_DEB = parents[-1]
    os.makedirs(FOLDER, exist_ok=True)
    # Further arguments name the steps to run (the first is always needed).
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2, failfast=True)
