#!/usr/bin/python3
"""The warnings against real desktop parts, each on a private display and session bus.

    test_desktop.py MORVALINE_TRIAL ARTEFACT_DIR

- a real notification daemon (dunst): what it was sent and what it shows, for a play period
  under libfaketime at ten times the speed;
- a stand-in StatusNotifierWatcher (tests/desktop/sni_watcher.py): the status icon registers,
  shows the countdown, and a click on it pauses;
- a real panel with a task list (xfce4-panel): its screenshot shows the countdown button.
Screenshots go to ARTEFACT_DIR.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "service"))

import dbus  # noqa: E402

from rig import LIMIT, end_all, settings_file, today, wait_for  # noqa: E402
from test_window import Display, find_window, press_start, xdotool  # noqa: E402

TRIAL = ARTEFACTS = None
MAIN = "До выключения"
SPEED = 10
NOTIFICATIONS = "org.freedesktop.Notifications"


def faketime_library():
    found = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    return found[0] if found else None


def screenshot(name):
    os.makedirs(ARTEFACTS, exist_ok=True)
    path = os.path.join(ARTEFACTS, name + ".png")
    subprocess.run(["import", "-window", "root", path], capture_output=True, timeout=LIMIT)
    return path


class Lines:
    """The lines a process prints, gathered as they come, so that waits keep their limits."""

    def __init__(self, stream):
        self.lines = []
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.lines.append(line.strip())

    def after(self, count):
        """Waits for more than `count` lines; the next one, or None."""
        if wait_for(lambda: len(self.lines) > count):
            return self.lines[count]
        return None


def parse_monitor(text):
    """Notify calls and their replies from dbus-monitor's output.

    Returns (calls, replies): each call a dict of its arguments with its serial, and a map of
    reply serial to the id returned.
    """
    calls, replies, closes = [], {}, []
    blocks = re.split(r"\n(?=(?:method call|method return|signal|error) )", text)
    for block in blocks:
        head = block.split("\n", 1)[0]
        if head.startswith("method call") and "member=Notify" in head:
            serial = int(re.search(r"serial=(\d+)", head).group(1))
            strings = re.findall(r'^\s*string "(.*)"$', block, re.M)
            uints = re.findall(r"^\s*uint32 (\d+)$", block, re.M)
            urgency = re.search(r'string "urgency"\s*\n\s*variant\s+byte (\d+)', block)
            sound = re.search(r'string "sound-name"\s*\n\s*variant\s+string "(.*)"', block)
            calls.append({"serial": serial, "app": strings[0], "replaces": int(uints[0]),
                          "summary": strings[2], "body": strings[3],
                          "urgency": int(urgency.group(1)) if urgency else None,
                          "sound": sound.group(1) if sound else None})
        elif head.startswith("method call") and "member=CloseNotification" in head:
            closes.append(int(re.search(r"uint32 (\d+)", block).group(1)))
        elif head.startswith("method return"):
            serial = int(re.search(r"reply_serial=(\d+)", head).group(1))
            value = re.search(r"^\s*uint32 (\d+)$", block, re.M)
            if value:
                replies[serial] = int(value.group(1))
    return calls, replies, closes


class Desktop(unittest.TestCase):
    def setUp(self):
        self.procs = []
        self.display = Display()
        self.addCleanup(self.display.close)
        self.home = tempfile.mkdtemp(prefix="morvaline-desktop-")
        self.addCleanup(shutil.rmtree, self.home, True)
        os.makedirs(os.path.join(self.home, "run"), mode=0o700)
        config = os.path.join(self.home, "config", "morvaline-trial")
        os.makedirs(config)
        with open(os.path.join(config, "rivirev.txt"), "wb") as f:
            f.write(settings_file(last=today(), remaining="200", lock="NEIN"))
        self.addCleanup(end_all, self.procs)

        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                               stdout=subprocess.PIPE, text=True, start_new_session=True)
        self.procs.append(bus)
        self.address = bus.stdout.readline().strip()
        self.assertTrue(self.address, "the session bus did not start")
        self.env = dict(os.environ, DISPLAY=self.display.name,
                        DBUS_SESSION_BUS_ADDRESS=self.address, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_RUNTIME_DIR=os.path.join(self.home, "run"))
        self.env.pop("QT_QPA_PLATFORM", None)
        self.bus = dbus.bus.BusConnection(self.address)
        self.addCleanup(self.bus.close)

    def start(self, *command, **kwargs):
        p = subprocess.Popen(list(command), env=self.env, start_new_session=True,
                             stdout=kwargs.get("stdout", subprocess.DEVNULL),
                             stderr=kwargs.get("stderr", subprocess.DEVNULL), text=True)
        self.procs.append(p)
        return p

    def owned(self, name):
        return bool(self.bus.name_has_owner(name))

    def trial(self, speed=1):
        env = {}
        if speed > 1:
            env = {"LD_PRELOAD": faketime_library(), "FAKETIME": f"+0 x{speed}"}
        log = open(os.path.join(self.home, "trial.log"), "w")
        self.addCleanup(log.close)
        p = subprocess.Popen([TRIAL], env=dict(self.env, **env), start_new_session=True,
                             stdout=subprocess.DEVNULL, stderr=log)
        self.procs.append(p)
        return p

    def trial_log(self):
        with open(os.path.join(self.home, "trial.log")) as f:
            return f.read()

    def test_notifications_in_a_real_daemon(self):
        if not faketime_library():
            self.skipTest("libfaketime is needed (package faketime)")
        self.start("dunst")
        self.assertTrue(wait_for(lambda: self.owned(NOTIFICATIONS)), "dunst did not start")
        monitor_log = os.path.join(self.home, "monitor.log")
        with open(monitor_log, "w") as out:
            self.start("dbus-monitor", "--address", self.address,
                       "type='method_call',interface='org.freedesktop.Notifications'",
                       "type='method_return'", stdout=out)

        def seen():
            with open(monitor_log) as f:
                return parse_monitor(f.read())

        # The monitor is listening once it has seen a question of the test's own.
        daemon = dbus.Interface(self.bus.get_object(NOTIFICATIONS, "/org/freedesktop/Notifications"),
                                NOTIFICATIONS)

        def monitoring():
            daemon.GetServerInformation()
            with open(monitor_log) as f:
                return "member=GetServerInformation" in f.read()
        self.assertTrue(wait_for(monitoring), "dbus-monitor did not start")

        def displayed():
            out = subprocess.run(["dunstctl", "count", "displayed"], env=self.env,
                                 capture_output=True, text=True).stdout.strip()
            return int(out) if out.isdigit() else -1

        trial = self.trial(speed=SPEED)
        main = find_window(MAIN)
        self.assertIsNotNone(main)
        press_start(main)
        # 200 seconds of play at ten times the speed: 3 minutes left after 2 seconds.
        self.assertTrue(wait_for(lambda: len(seen()[0]) >= 1), seen())
        self.assertTrue(wait_for(lambda: displayed() == 1))
        self.assertTrue(wait_for(lambda: len(seen()[0]) >= 2), seen())
        self.assertTrue(wait_for(lambda: displayed() == 1))
        screenshot("notification-one-minute")
        self.assertTrue(wait_for(lambda: len(seen()[0]) >= 3), seen())
        self.assertEqual(trial.wait(timeout=LIMIT), 0)
        calls, replies, closes = seen()
        # The guard's end takes its last notice away; none is left on the screen.
        self.assertEqual(closes, [replies[calls[-1]["serial"]]])
        self.assertTrue(wait_for(lambda: displayed() == 0))

        self.assertEqual([(c["summary"], c["urgency"]) for c in calls],
                         [("Осталось 3 минуты", 1), ("Осталась 1 минута", 2),
                          ("Осталось 10 секунд", 2)])
        self.assertEqual([c["body"] for c in calls],
                         ["Через 3 минуты компьютер выключится. Сохрани игру!",
                          "Через минуту компьютер выключится. Скорее сохрани игру!",
                          "Сейчас компьютер выключится."])
        self.assertEqual([c["sound"] for c in calls],
                         ["dialog-warning", "alarm-clock-elapsed", "alarm-clock-elapsed"])
        self.assertTrue(all(c["app"] == "Morvaline" for c in calls))
        # Each replaces the one before: the daemon's own id comes back as replaces_id.
        self.assertEqual(calls[0]["replaces"], 0)
        for before, after in zip(calls, calls[1:]):
            self.assertEqual(after["replaces"], replies[before["serial"]])
        self.assertIn("morvaline-trial: shutdown", self.trial_log())

    def test_status_icon_and_its_click(self):
        watcher = self.start("/usr/bin/python3", os.path.join(HERE, "sni_watcher.py"),
                             stdout=subprocess.PIPE)
        printed = Lines(watcher.stdout)
        self.assertEqual(printed.after(0), "ready")
        self.start("dunst")
        self.assertTrue(wait_for(lambda: self.owned(NOTIFICATIONS)), "dunst did not start")
        self.trial()
        main = find_window(MAIN)
        self.assertIsNotNone(main)
        press_start(main)
        item_name = printed.after(1)
        self.assertTrue(item_name, "no status icon registered")
        item = self.bus.get_object(item_name, "/StatusNotifierItem")
        props = dbus.Interface(item, "org.freedesktop.DBus.Properties")
        tooltip = props.Get("org.kde.StatusNotifierItem", "ToolTip")
        # The countdown is the tooltip's title, as the remaining-time window's caption.
        self.assertRegex(str(tooltip[2]), r"^ещё 0h 3m\d+s$")
        self.assertEqual(str(props.Get("org.kde.StatusNotifierItem", "Status")), "Active")
        self.assertTrue(xdotool("search", "--name", "^ещё "))

        # A click on the icon: the pause, exactly as restoring the window.
        dbus.Interface(item, "org.kde.StatusNotifierItem").Activate(0, 0)
        self.assertTrue(wait_for(lambda: xdotool("search", "--onlyvisible", "--name", MAIN)))
        self.assertTrue(wait_for(lambda: "morvaline-trial: beep" in self.trial_log()))
        self.assertTrue(wait_for(lambda: not xdotool("search", "--onlyvisible", "--name",
                                                      "^ещё ")))
        # The icon goes: its item leaves the bus (or says it is passive).
        self.assertTrue(wait_for(lambda: not self.owned(item_name) or str(
            props.Get("org.kde.StatusNotifierItem", "Status")) == "Passive"))
        screenshot("status-icon-paused")

    def test_panel_shows_the_countdown(self):
        if not shutil.which("xfce4-panel"):
            self.skipTest("xfce4-panel is not installed")
        # Debian's default panels: a task list above, a launcher below.
        self.trial()
        main = find_window(MAIN)
        self.assertIsNotNone(main)
        self.start("xfce4-panel", "--disable-wm-check")
        self.assertTrue(wait_for(lambda: xdotool("search", "--onlyvisible", "--class",
                                                  "xfce4-panel")), "the panel did not start")
        press_start(main)
        self.assertIsNotNone(find_window("^ещё 0h ", visible=False))

        # The task list's button for the remaining-time window, as the panel itself tells it
        # through AT-SPI: it carries the countdown.
        def buttons():
            return subprocess.run(["/usr/bin/python3", os.path.join(HERE, "atspi_names.py"),
                                   "xfce4-panel"], env=self.env, capture_output=True, text=True,
                                  timeout=LIMIT).stdout.splitlines()
        self.assertTrue(wait_for(lambda: any(re.match(r"^ещё 0h 3m\d+s$", b) for b in buttons())),
                        buttons())
        path = screenshot("panel-countdown")
        self.assertTrue(os.path.getsize(path) > 0)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    TRIAL, ARTEFACTS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
