#!/usr/bin/python3
"""The parent's commands: morvalined --guard USER and --unguard USER.

    test_guard.py MORVALINED
"""
import os
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

MORVALINED = None
USER = "nobody"
DEFAULT_REST = b'"02.00"\r\n"07.00"\r\n"23.55"\r\n"JA"\r\n"01.01.99"\r\n"0"\r\n"JA"\r\n'


def read_until(fd, markers, limit=60):
    """What the program writes, up to one of `markers` or the limit."""
    seen = b""
    deadline = time.monotonic() + limit
    while not any(m in seen for m in markers) and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 1)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            seen += chunk
    return seen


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

    def child_file(self, content=None, relative="morvaline/rivirev.txt"):
        """A file in the child's settings folder, the child's own."""
        path = os.path.join(self.config, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is not None:
            with open(path, "wb") as f:
                f.write(content)
        for folder, _, files in os.walk(self.config):
            os.chown(folder, 65534, 65534)
            for name in files:
                os.chown(os.path.join(folder, name), 65534, 65534, follow_symlinks=False)
        return path

    CHILDS = (b'"CHILDSAW"\r\n"01.15"\r\n"15.30"\r\n"18.00"\r\n"NEIN"\r\n"12.12.26"\r\n'
              b'"4500"\r\n"NEIN"\r\n')

    def test_takes_over_the_users_own_file_when_the_parent_agrees(self):
        rows = {"yes": ("y\n", b'"01.15"\r\n"15.30"\r\n"18.00"\r\n"JA"\r\n"01.01.99"\r\n"0"\r\n'
                                b'"NEIN"\r\n'),
                "no": ("n\n", DEFAULT_REST),
                "no answer given": ("\n", DEFAULT_REST)}
        for name, (answer, rest) in rows.items():
            with self.subTest(name):
                own = self.child_file(self.CHILDS)
                entry = self.child_file(b"[Desktop Entry]\nType=Application\nName=Morvaline\n"
                                        b"Exec=\nHidden=true\n", "autostart/morvaline.desktop")
                out = self.guard(answer + "NEW1\nNEW1\n")
                self.assertEqual(out.returncode, 0, out.stderr)
                # What the child's file says is shown to the parent before anything is taken.
                self.assertIn("daily duration 01.15, play from 15.30 to 18.00, clock lock off",
                              out.stdout)
                with open(self.file, "rb") as f:
                    self.assertEqual(f.read(), b'"NEW1"\r\n' + rest)
                self.assertFalse(os.path.exists(own))
                self.assertFalse(os.path.exists(entry))
                shutil.rmtree(self.state)

    def test_values_not_in_their_form_are_never_offered(self):
        self.child_file(b'"X"\r\n"99.99"\r\n"ab.cd"\r\n"18.00"\r\n"JA"\r\n"x"\r\n"1"\r\n"MAYBE"\r\n')
        out = self.guard("y\nNEW1\nNEW1\n")
        self.assertEqual(out.returncode, 0, out.stderr)
        with open(self.file, "rb") as f:
            self.assertEqual(f.read(), b'"NEW1"\r\n"02.00"\r\n"07.00"\r\n"18.00"\r\n"JA"\r\n'
                                       b'"01.01.99"\r\n"0"\r\n"JA"\r\n')

    def test_what_the_child_put_in_place_of_its_file(self):
        secret = os.path.join(self.base, "root-only")
        with open(secret, "wb") as f:
            f.write(b'"ROOTS"\r\n"23.59"\r\n"00.00"\r\n"23.59"\r\n"JA"\r\n"x"\r\n"0"\r\n"NEIN"\r\n')
        os.chmod(secret, 0o600)

        def sparse(path):
            with open(path, "wb") as f:
                f.truncate(1 << 40)  # a terabyte of holes

        def fifo(path):
            os.mkfifo(path)

        def link(path):
            os.symlink(secret, path)

        def roots(path):
            shutil.copy(secret, path)  # a file the child does not own

        rows = {"a sparse file of a terabyte": sparse, "a FIFO": fifo,
                "a link to a root-only file": link, "another user's file": roots}
        for name, make in rows.items():
            with self.subTest(name):
                shutil.rmtree(self.config, ignore_errors=True)
                shutil.rmtree(self.state, ignore_errors=True)
                own = self.child_file()
                make(own)
                if make is not roots:
                    os.lchown(own, 65534, 65534)
                # No question is asked: the passwords come at once.
                out = self.guard("NEW1\nNEW1\n")
                # The parent's guard is made, with the defaults; the thing is left alone.
                self.assertEqual(out.returncode, 0, out.stderr)
                self.assertIn("Left alone", out.stdout)
                with open(self.file, "rb") as f:
                    self.assertEqual(f.read(), b'"NEW1"\r\n' + DEFAULT_REST)
                self.assertTrue(os.path.lexists(own))
                with open(secret, "rb") as f:
                    self.assertTrue(f.read().startswith(b'"ROOTS"'))

    def test_a_linked_autostart_folder_is_left_alone(self):
        # Stands for the system-wide entry every user starts from.
        system = os.path.join(self.base, "xdg-autostart")
        os.makedirs(system)
        with open(os.path.join(system, "morvaline.desktop"), "w") as f:
            f.write("[Desktop Entry]\n")
        self.child_file()
        os.symlink(system, os.path.join(self.config, "autostart"))
        out = self.guard("MAMA7\nMAMA7\n")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertTrue(os.path.exists(os.path.join(system, "morvaline.desktop")))
        self.assertIn("Left alone", out.stdout)

    def test_the_folder_swapped_for_a_link_while_the_password_is_typed(self):
        own = self.child_file(self.CHILDS)
        cmd = subprocess.Popen([MORVALINED, "--guard", USER, "--state-dir", self.state,
                                "--config-home", self.config], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            seen = read_until(cmd.stdout.fileno(), (b"[y/N] ", b"Password: "))
            if b"[y/N] " in seen:
                cmd.stdin.write(b"n\n")
                cmd.stdin.flush()
                seen = read_until(cmd.stdout.fileno(), (b"Password: ",))
            self.assertIn(b"Password: ", seen)
            # The child: its folder moved away, a link to the guard's folder in its place.
            os.rename(os.path.dirname(own), os.path.join(self.config, "moved"))
            os.symlink(os.path.join(self.state, USER), os.path.dirname(own))
            rest, err = cmd.communicate(b"MAMA7\nMAMA7\n", timeout=60)
        finally:
            if cmd.poll() is None:
                cmd.kill()
                cmd.wait()
        self.assertEqual(cmd.returncode, 0, err)
        self.assertIn(b"is guarded", rest)
        with open(self.file, "rb") as f:
            self.assertEqual(f.read(), b'"MAMA7"\r\n' + DEFAULT_REST)

    def test_the_password_is_read_as_getpass_reads_it(self):
        """Through a terminal: what is typed ahead is kept, and the echo is off at the prompt."""
        import termios
        master, slave = os.openpty()
        # The first password typed at once, before the prompt has even come.
        os.write(master, b"MAMA7\n")
        cmd = subprocess.Popen([MORVALINED, "--guard", USER, "--state-dir", self.state,
                                "--config-home", self.config], stdin=slave, stdout=slave,
                               stderr=slave, start_new_session=True)
        try:
            # Kept, not thrown away: the second prompt comes without more typing.
            seen = read_until(master, (b"Again: ",))
            self.assertIn(b"Again: ", seen)
            # It waits there for the second line: the echo is off.
            self.assertFalse(termios.tcgetattr(slave)[3] & termios.ECHO)
            # Typed at once after the prompt: not shown.
            os.write(master, b"MAMA7\n")
            rest = read_until(master, (b"is guarded",))
            self.assertIn(b"is guarded", rest)
            self.assertNotIn(b"MAMA7", rest)
        finally:
            if cmd.poll() is None:
                cmd.kill()
            cmd.wait()
            os.close(master)
            os.close(slave)
        with open(self.file, "rb") as f:
            self.assertEqual(f.read(), b'"MAMA7"\r\n' + DEFAULT_REST)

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
