#!/usr/bin/python3
"""The real morvaline window as the child, connected to the guard service.

    test_window.py MORVALINED POLICY_FILE MORVALINE

The service runs as in the attack table (root, private bus, no CAP_SYS_TIME, stand-in logind);
the window runs as uid 65534 in a private X server with a window manager, and is driven with
xdotool as a child at the keyboard would.
"""
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

import rig as rigs
from rig import CHILD, LIMIT, PASSWORD, USER, settings_file, today, wait_for

MORVALINE = None
MAIN = "До выключения"
SETTINGS = "Morvaline - Настройки"


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True,
                          timeout=LIMIT).stdout.strip()


class Display:
    """A private X server (the display number of its own choosing) and openbox."""

    def __init__(self):
        self.procs = []
        # On a busy machine a server or its window manager may fail to come up: a fresh pair,
        # up to three times, before the test is failed with what openbox said.
        said = ""
        for _ in range(3):
            said = self._start()
            if said is None:
                return
            self.close()
        raise RuntimeError("the private display did not start: " + said)

    def _start(self):
        read, write = os.pipe()
        self.procs = [rigs.spawn(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-ac"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)]
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            return "Xvfb gave no display number"
        self.name = ":" + number
        os.environ["DISPLAY"] = self.name
        log = tempfile.TemporaryFile()
        wm = rigs.spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=log)
        self.procs.append(wm)

        def ready():
            return "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True,
                timeout=LIMIT).stdout
        if wait_for(lambda: ready() or wm.poll() is not None, LIMIT / 3) and ready():
            return None
        log.seek(0)
        return log.read().decode(errors="replace").strip() or "(nothing)"

    def close(self):
        rigs.end_all(self.procs)


def find_window(name, visible=True, limit=LIMIT):
    args = ["search"] + (["--onlyvisible"] if visible else []) + ["--name", name]
    found = wait_for(lambda: xdotool(*args), limit, step=0.2)
    return found.split("\n")[0] if found else None


def keys(window, *names):
    xdotool("windowactivate", "--sync", window)
    xdotool("key", "--delay", "80", *names)


def press_start(window):
    """Clicks "Старт" (its frame at 432, 16; the button 16, 32 into it, 153 by 36 pixels)."""
    xdotool("windowactivate", "--sync", window)
    xdotool("mousemove", "--window", window, "524", "66", "click", "1")


def type_text(text):
    xdotool("type", "--delay", "80", text)


def counter(window):
    match = re.search(r"До выключения: (\d+) сек", xdotool("getwindowname", window))
    return int(match.group(1)) if match else None


class KeyboardProbe:
    """Tells whether some program on the display holds the keyboard, without ever taking it.

    Its own grab asks with a time later than the server's: a free keyboard refuses that as
    GrabInvalidTime, a held one as AlreadyGrabbed, because the server looks at the holder first.
    """

    ALREADY_GRABBED = 1

    def __init__(self, display):
        x = self.x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.argtypes, x.XOpenDisplay.restype = [ctypes.c_char_p], ctypes.c_void_p
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_ulong]
        x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = display.encode()

    def held(self, server_time):
        """server_time: a time the server reported (an event's), at most days old."""
        # A connection of its own each time: nothing is left open when the display ends.
        dpy = self.x.XOpenDisplay(self.display)
        if not dpy:
            raise RuntimeError("cannot open display " + self.display.decode())
        try:
            later = (server_time + (1 << 29)) % (1 << 32)
            status = self.x.XGrabKeyboard(dpy, self.x.XDefaultRootWindow(dpy), False, 1, 1, later)
            if status == 0:
                self.x.XUngrabKeyboard(dpy, 0)
                raise AssertionError("the probe was given the keyboard: its time was not ahead")
            return status == self.ALREADY_GRABBED
        finally:
            self.x.XCloseDisplay(dpy)


class Window(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root: the service runs as root, the child as uid 65534")
        self.display = Display()
        self.rig = None
        self.home = tempfile.mkdtemp(prefix="morvaline-child-")
        os.chmod(self.home, 0o700)
        os.chown(self.home, 65534, 65534)
        self.windows = []
        # The program where uid 65534 may run it, whatever the clone's folder mode.
        self.program = os.path.join(self.home, "morvaline")
        shutil.copy(MORVALINE, self.program)
        os.chmod(self.program, 0o755)

    def tearDown(self):
        rigs.end_all(self.windows)
        if self.rig:
            self.rig.close()
        self.display.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def open(self, session=True, **settings):
        self.rig = rigs.Rig(1, settings_file(**settings))
        if session:
            self.rig.control("AddSession", "c1", 65534, USER)
            self.assertTrue(wait_for(lambda: self.rig.child("GetState").get("guarded")))
        return self.rig

    def window(self):
        """The real program as the child, in its own home and runtime folder."""
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.chown(runtime, 65534, 65534)
        env = dict(self.rig.env, DISPLAY=self.display.name, HOME=self.home,
                   XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   QT_QPA_PLATFORM="xcb")
        w = rigs.spawn(CHILD + ["dbus-run-session", "--", self.program], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.windows.append(w)
        return w

    def state(self):
        return self.rig.child("GetState")

    def test_play_pause_and_time_up(self):
        rig = self.open(last=today(), remaining="25")
        w = self.window()
        main = find_window(MAIN)
        self.assertIsNotNone(main)
        # The counter is the service's own deadline.
        shown, kept = counter(main), self.state()["offSeconds"]
        self.assertLessEqual(abs(shown - kept), 2, (shown, kept))

        press_start(main)
        clock = find_window("ещё", visible=False)
        self.assertIsNotNone(clock)
        self.assertTrue(wait_for(lambda: self.state()["playing"]))

        # A window killed during play and started again picks the period up.
        os.killpg(w.pid, signal.SIGKILL)
        w.wait()
        self.assertTrue(self.state()["playing"])
        w = self.window()
        clock = find_window("ещё", visible=False)
        self.assertIsNotNone(clock)
        self.assertTrue(wait_for(lambda: not xdotool("search", "--onlyvisible", "--name", MAIN)))
        # At least a whole second of play before the pause, so the saved time shows it.
        self.assertTrue(wait_for(lambda: self.state()["remainingMs"] < 23500))

        # The taskbar button restored: a pause, told to the service.
        xdotool("windowactivate", clock)
        main = find_window(MAIN)
        self.assertIsNotNone(main)
        self.assertTrue(wait_for(lambda: not self.state()["playing"]))
        left = int(rig.slot(6))
        self.assertLess(left, 25)

        # Play again to the end: the service powers off, the window ends.
        press_start(main)
        self.assertTrue(wait_for(lambda: self.state()["playing"]), self.state())
        self.assertTrue(wait_for(lambda: "PowerOff" in rig.calls(), LIMIT + left),
                        (rig.calls(), self.state()))
        # Used up: saved as counted at the moment of time up, a little below zero when it
        # came late (a second here is a twentieth of one).
        self.assertIn(int(rig.slot(6)), range(-5, 1))
        self.assertEqual(w.wait(timeout=LIMIT), 0)

    def test_settings_through_the_gate(self):
        rig = self.open(lock="JA")
        self.window()
        main = find_window(MAIN)
        self.assertIsNotNone(main)
        # The password box is three tabs on; "Настройки" one back.
        keys(main, "Tab", "Tab", "Tab")
        type_text(PASSWORD)
        keys(main, "shift+Tab", "space")
        dialog = find_window(SETTINGS)
        self.assertIsNotNone(dialog)
        self.assertTrue(wait_for(lambda: self.state()["settingsOpen"]))

        # The clock lock off: it is last in the tab order, one back from the first field.
        keys(dialog, "shift+Tab", "space", "Tab")
        # A new password, five tabs on, stored by the service.
        keys(dialog, *["Tab"] * 5)
        type_text("NEWPASS2")
        keys(dialog, "Tab")
        type_text("NEWPASS2")
        keys(dialog, "Tab", "space")
        self.assertTrue(wait_for(lambda: rig.slot(0) == "NEWPASS2"))
        self.assertEqual(rig.slot(7), "JA")
        # OK is three back.
        keys(dialog, "shift+Tab", "shift+Tab", "shift+Tab", "space")
        self.assertTrue(wait_for(lambda: rig.slot(7) == "NEIN"), rig.file_bytes())
        main = find_window(MAIN)
        self.assertIsNotNone(main)
        state = self.state()
        self.assertFalse(state["settingsOpen"])
        self.assertGreaterEqual(state["offSeconds"], 190)
        # The protected install writes no autostart entry and no settings in the child's home.
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config", "morvaline")))
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config", "autostart")))

    def test_another_user_listening_on_the_window_hears_no_password(self):
        self.open()
        self.window()
        main = find_window(MAIN)
        self.assertIsNotNone(main)
        # Another user's program on the same display asks for the window's key presses.
        listener = rigs.spawn(["setpriv", "--reuid=1", "--regid=1", "--clear-groups", "--",
                               "xev", "-id", main, "-event", "keyboard"],
                              env=dict(os.environ, DISPLAY=self.display.name),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(rigs.end_all, [listener])
        heard = []

        def hear():
            while select.select([listener.stdout], [], [], 0.2)[0]:
                chunk = os.read(listener.stdout.fileno(), 65536)
                if not chunk:
                    break
                heard.append(chunk.decode(errors="replace"))
            return "".join(heard)
        # It hears a key that changes nothing: it is listening.
        self.assertTrue(wait_for(lambda: (keys(main, "shift"), "Shift_L" in hear())[1]))
        now = int(re.findall(r"time (\d+),", hear())[-1])
        probe = KeyboardProbe(self.display.name)
        self.assertFalse(probe.held(now))
        # The password box is three tabs on from the start; once it shows the focus (the window
        # has taken the Tab), it holds the keyboard, and the parent types.
        keys(main, "Tab", "Tab", "Tab")
        self.assertTrue(wait_for(lambda: probe.held(now)), "the password box took no grab")
        type_text(PASSWORD)
        # "Вход" is the next one on; leaving the box gives the keyboard back.
        keys(main, "Tab", "space")
        self.assertTrue(wait_for(lambda: self.state()["free"]))
        self.assertTrue(wait_for(lambda: not probe.held(now)), "the keyboard stayed held")
        keysyms = re.findall(r"keysym 0x[0-9a-f]+, (\w+)\)", hear())
        self.assertIn("Tab", keysyms)
        for letter in PASSWORD:
            self.assertNotIn(letter, keysyms, keysyms)

    def test_not_guarded_or_no_service(self):
        self.open(session=False)
        # No guarded session: the program ends at once, silently, with no window.
        w = self.window()
        self.assertEqual(w.wait(timeout=LIMIT), 0)
        self.assertEqual(w.stderr.read(), "")
        # No service on the bus: the rules run in the window, and it says it is not protected.
        os.killpg(self.rig.service.pid, signal.SIGKILL)
        self.rig.service.wait()
        w = self.window()
        self.assertIsNotNone(find_window(SETTINGS))
        os.killpg(w.pid, signal.SIGTERM)
        w.wait(timeout=LIMIT)
        self.assertIn("not protected", w.stderr.read())


if __name__ == "__main__":
    rigs.MORVALINED, rigs.POLICY = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    MORVALINE = os.path.abspath(sys.argv[3])
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
