#!/usr/bin/python3
"""The parent's commands: morvalined --guard USER and --unguard USER.

    test_guard.py MORVALINED
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

MORVALINED = None
USER = "nobody"
DEFAULT_REST = b'"02.00"\r\n"07.00"\r\n"23.55"\r\n"JA"\r\n"01.01.99"\r\n"0"\r\n"JA"\r\n'


class GuardCommand(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="morvaline-guard-")
        self.state = os.path.join(self.base, "state")
        self.config = os.path.join(self.base, "config")
        self.file = os.path.join(self.state, USER, "rivirev.txt")

    def tearDown(self):
        shutil.rmtree(self.base, ignore_errors=True)

    def run_cmd(self, *args, typed=""):
        return subprocess.run([MORVALINED, *args, "--state-dir", self.state,
                               "--config-home", self.config],
                              input=typed, text=True, capture_output=True, timeout=60)

    def guard(self, typed):
        return self.run_cmd("--guard", USER, typed=typed)

    def test_guards_with_a_password_asked_twice(self):
        out = self.guard("mama7\nMAMA7\n")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(self.file)).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(self.file).st_mode), 0o600)
        self.assertEqual(os.stat(self.file).st_uid, os.geteuid())
        with open(self.file, "rb") as f:
            self.assertEqual(f.read(), b'"MAMA7"\r\n' + DEFAULT_REST)
        self.assertIn("Password: ", out.stdout)
        self.assertIn("Again: ", out.stdout)

    def test_refuses_a_bad_password_and_changes_nothing(self):
        rows = {"the two differ": "MAMA7\nMAMA8\n",
                "empty": "\n\n",
                "eleven characters": "ABCDEFGHIJK\nABCDEFGHIJK\n",
                "a character the boxes never take": "MAMA-7\nMAMA-7\n",
                "Cyrillic": "МАМА\nМАМА\n",
                "no answer": ""}
        for name, typed in rows.items():
            with self.subTest(name):
                out = self.guard(typed)
                self.assertEqual(out.returncode, 1)
                self.assertTrue(out.stderr.startswith("morvalined: "), out.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.state, USER)))

    def test_takes_over_the_users_own_file(self):
        own = os.path.join(self.config, "morvaline", "rivirev.txt")
        entry = os.path.join(self.config, "autostart", "morvaline.desktop")
        os.makedirs(os.path.dirname(own))
        os.makedirs(os.path.dirname(entry))
        with open(own, "wb") as f:
            f.write(b'"CHILDSAW"\r\n"01.15"\r\n"15.30"\r\n"18.00"\r\n"NEIN"\r\n"12.12.26"\r\n'
                    b'"4500"\r\n"NEIN"\r\n')
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Morvaline\nExec=\nHidden=true\n")
        out = self.guard("NEW1\nNEW1\n")
        self.assertEqual(out.returncode, 0, out.stderr)
        with open(self.file, "rb") as f:
            # Duration, interval and lock kept; a new password; guarded sessions (autostart on).
            self.assertEqual(f.read(), b'"NEW1"\r\n"01.15"\r\n"15.30"\r\n"18.00"\r\n"JA"\r\n'
                                       b'"01.01.99"\r\n"0"\r\n"NEIN"\r\n')
        self.assertFalse(os.path.exists(own))
        self.assertFalse(os.path.exists(entry))

    def test_unguard(self):
        self.assertEqual(self.guard("MAMA7\nMAMA7\n").returncode, 0)
        out = self.run_cmd("--unguard", USER)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.state, USER)))
        self.assertEqual(self.run_cmd("--unguard", USER).returncode, 1)

    def test_no_such_user(self):
        for user in ("no-such-user-here", "../etc", ".hidden"):
            with self.subTest(user):
                out = self.run_cmd("--guard", user, typed="MAMA7\nMAMA7\n")
                self.assertEqual(out.returncode, 1)
                self.assertEqual(os.listdir(self.base), [])


if __name__ == "__main__":
    MORVALINED = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
