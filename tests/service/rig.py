#!/usr/bin/python3
"""The service's test harness, shared by its tests and the benchmark: a private system bus
(never the machine's) whose configuration includes the shipped policy file, stand-in logind and
timedated steered over one connection, the parent's --guard, and the service as root without
CAP_SYS_TIME. The child is uid 65534 ("nobody"), through setpriv: root passes every file
permission, so every "the child cannot" runs as that uid. Everything a rig starts ends with it,
however the test ends.

Set MORVALINED and POLICY before the first Rig.
"""

import atexit
import ctypes
import glob
import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from datetime import datetime

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
MORVALINED = POLICY = None
MORVALINECTL = None  # for the rigs with a stand-in polkit
CHILD = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
USER = "nobody"
# The parent: another uid than the child's, in no group of the child's. The bus takes only
# users it can look up, and no test may create one: a user every Debian system has.
PARENT_USER = "games"
PARENT_UID = pwd.getpwnam(PARENT_USER).pw_uid
PARENT = ["setpriv", f"--reuid={PARENT_UID}", f"--regid={PARENT_UID}", "--clear-groups", "--"]
PASSWORD = "PARENT7"
CAP_SYS_TIME = 25
LIMIT = 120  # seconds: generous, for a busy machine; events end the waits long before


# Everything a rig starts, so that none of it outlives the test, however the test ends.
STARTED = []
_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1


def _die_with_the_test():
    # Processes that keep root's credentials end when the test's process ends, even by
    # SIGKILL (ctest's timeout): none of them keeps ctest's output pipe open after that.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def spawn(argv, **kwargs):
    """Starts a process in a session of its own, ended with the test whatever happens."""
    p = subprocess.Popen(argv, start_new_session=True, preexec_fn=_die_with_the_test, **kwargs)
    STARTED.append(p)
    return p


def wait_for(predicate, limit=LIMIT, step=0.1):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def end_all(procs):
    """Ends processes this test started, each with its process group, newest first."""
    for p in reversed(procs):
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        p.wait()
        for stream in (p.stdin, p.stdout, p.stderr):
            if stream:
                stream.close()
        if p in STARTED:
            STARTED.remove(p)


atexit.register(lambda: end_all(list(STARTED)))


def settings_file(password=PASSWORD, duration="02.00", start="00.00", end="23.59",
                  last="01.01.99", remaining="0", lock="JA"):
    slots = [password, duration, start, end, "JA", last, remaining, lock]
    return b"".join(b'"' + s.encode() + b'"\r\n' for s in slots)


def said_yes(answer):
    """A true answer of the service, not an error reply (which child.py gives as a dict)."""
    return not isinstance(answer, dict) and bool(answer)


def powered_off(calls):
    return any(c == "PowerOff" or c.startswith("PowerOffWithFlags") for c in calls)


def today():
    return datetime.now().strftime("%d.%m.%y")


class Rig:
    """A private bus, the stand-ins, a guarded user and the service."""

    def __init__(self, speed=1, settings=None, service_args=(), polkit=False):
        self.procs = []
        self._control = None
        self._polkit = None
        self.polkit = polkit
        self.base = tempfile.mkdtemp(prefix="morvaline-svc-")
        self.service_log = os.path.join(self.base, "service.log")
        try:
            self._open(speed, settings, service_args)
        except BaseException:
            self.close()
            raise

    def _open(self, speed, settings, service_args):
        # Anyone may pass through; only the service's own folder keeps the child out.
        os.chmod(self.base, 0o755)
        self.state = os.path.join(self.base, "state")
        socket = os.path.join(self.base, "bus")
        with open(os.path.join(HERE, "system-bus.conf.in")) as f:
            conf = f.read().replace("@SOCKET@", socket).replace("@POLICY@", POLICY)
        # The child's scripts where uid 65534 can read them, whatever the clone's folder mode.
        self.child_script = os.path.join(self.base, "child.py")
        shutil.copy(os.path.join(HERE, "child.py"), self.child_script)
        os.chmod(self.child_script, 0o644)
        conf_path = os.path.join(self.base, "bus.conf")
        with open(conf_path, "w") as f:
            f.write(conf)
        self.address = "unix:path=" + socket
        self.env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        daemon = self.start(["dbus-daemon", "--config-file=" + conf_path, "--nofork",
                             "--nopidfile"])
        if not wait_for(lambda: os.path.exists(socket) or daemon.poll() is not None, LIMIT) \
                or daemon.poll() is not None:
            self.close()
            raise RuntimeError("the private bus did not start")
        standins_env = dict(self.env)
        if speed > 1:
            standins_env["STANDIN_NO_TIMESTAMPS"] = "1"
        standins = self.start(["/usr/bin/python3", os.path.join(HERE, "standins.py")],
                              env=standins_env, stdout=subprocess.PIPE)
        if standins.stdout.readline().strip() != b"ready":
            self.close()
            raise RuntimeError("the stand-ins did not start")
        if self.polkit:
            self.start(["/usr/bin/python3", "-m", "dbusmock", "--system", "--template",
                        os.path.join(HERE, "polkit_standin.py")], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            bus = dbus.bus.BusConnection(self.address)
            try:
                if not wait_for(lambda: bus.name_has_owner("org.freedesktop.PolicyKit1")):
                    raise RuntimeError("the stand-in polkit did not start")
            finally:
                bus.close()

        # The parent guards the child; then the test's own settings, as root.
        guard = subprocess.run([MORVALINED, "--guard", USER, "--state-dir", self.state,
                                "--config-home", os.path.join(self.base, "childconfig")],
                               input=f"{PASSWORD}\n{PASSWORD}\n", text=True,
                               capture_output=True, env=self.env, timeout=LIMIT)
        if guard.returncode != 0:
            self.close()
            raise RuntimeError("--guard failed: " + guard.stderr)
        self.file = os.path.join(self.state, USER, "rivirev.txt")
        if settings is not None:
            with open(self.file, "wb") as f:
                f.write(settings)

        self.service_env = dict(self.env)
        if speed > 1:
            self.service_env["LD_PRELOAD"] = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")[0]
            self.service_env["FAKETIME"] = f"+0 x{speed}"
        self.speed = speed
        self.service_args = service_args
        for script in ("flood.py",):
            shutil.copy(os.path.join(HERE, script), self.base)
            os.chmod(os.path.join(self.base, script), 0o644)
        self.start_service()

    def start_service(self):
        # Root, but never with the right to set the clock.
        # Its journal, kept for the tests to read, and shown when the rig closes.
        with open(self.service_log, "ab") as log:
            self.service = self.start(["setpriv", "--bounding-set=-sys_time", "--", MORVALINED,
                                       "--state-dir", self.state, *self.service_args],
                                      env=self.service_env, stdout=subprocess.PIPE, stderr=log)
        line = b""
        while b"ready" not in line:
            line = self.service.stdout.readline()
            if not line:
                raise RuntimeError("the service did not start")
        self.check_confinement()

    def restart_service(self):
        os.kill(self.service.pid, signal.SIGTERM)
        self.service.wait(timeout=LIMIT)
        self.service.stdout.close()
        self.procs.remove(self.service)
        STARTED.remove(self.service)
        self.start_service()

    def flood(self, *args):
        """The child's flood (tests/service/flood.py) under way; ended with the rig."""
        p = self.start(CHILD + ["/usr/bin/python3", os.path.join(self.base, "flood.py"),
                                *map(str, args)], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL)
        if p.stdout.readline().strip() != b"flooding":
            raise RuntimeError("the flood did not start")
        return p

    def end(self, p):
        """Ends one process the rig started, before the rig does."""
        end_all([p])
        self.procs.remove(p)

    def start(self, argv, env=None, stdout=subprocess.DEVNULL, stderr=None, stdin=None):
        p = spawn(argv, env=env or self.env, stdout=stdout, stderr=stderr, stdin=stdin)
        self.procs.append(p)
        return p

    def check_confinement(self):
        with open(f"/proc/{self.service.pid}/status") as f:
            status = dict(line.split(":", 1) for line in f if ":" in line)
        bounding = int(status["CapBnd"].strip(), 16)
        assert not bounding & (1 << CAP_SYS_TIME), "the service could set the machine's clock"
        with open(f"/proc/{self.service.pid}/environ", "rb") as f:
            environ = f.read().split(b"\0")
        assert ("DBUS_SYSTEM_BUS_ADDRESS=" + self.address).encode() in environ, \
            "the service is not on the private bus"

    def control(self, method, *args):
        """Steers the stand-ins (as root), over one connection of the rig's own."""
        if self._control is None:
            self._control_bus = dbus.bus.BusConnection(self.address)
            self._control = dbus.Interface(
                self._control_bus.get_object("org.freedesktop.login1", "/org/morvaline/Test"),
                "org.morvaline.Test")
        answer = getattr(self._control, method)(*args, timeout=LIMIT)
        # Plain values, as the tests compare them.
        return json.loads(json.dumps(answer))

    def child(self, method, *args, hold=False):
        argv = CHILD + ["/usr/bin/python3", self.child_script]
        if hold:
            argv.append("--hold")
        argv += [method] + [json.dumps(a) for a in args]
        if hold:
            # Its credentials change, so it cannot die with the test: it keeps no pipe of
            # ctest's open.
            p = self.start(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           stdin=subprocess.PIPE)
            return p, json.loads(p.stdout.readline())
        out = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=LIMIT)
        return json.loads(out.stdout)

    def again(self, held, method, *args):
        """One more call on the connection of a child started with hold=True."""
        held.stdin.write(json.dumps([method, *args]).encode() + b"\n")
        held.stdin.flush()
        return json.loads(held.stdout.readline())

    def polkit_control(self, method, *args):
        """Steers the stand-in polkit (as root)."""
        if self._polkit is None:
            self._polkit_bus = dbus.bus.BusConnection(self.address)
            self._polkit = dbus.Interface(
                self._polkit_bus.get_object("org.freedesktop.PolicyKit1",
                                            "/org/freedesktop/PolicyKit1/Authority"),
                "org.freedesktop.DBus.Mock")
        return json.loads(json.dumps(getattr(self._polkit, method)(*args, timeout=LIMIT)))

    def ctl(self, *args, who=None, typed=None):
        """morvalinectl as `who` (the parent's uid unless told), never on a terminal."""
        argv = (PARENT if who is None else who) + [MORVALINECTL, *args]
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              input=typed or "", timeout=LIMIT)

    def child_run(self, argv):
        return subprocess.run(CHILD + argv, env=self.env, capture_output=True, timeout=LIMIT)

    def calls(self):
        return self.control("Calls")

    def watch_calls(self, member):
        """A monitor (root may be one) of the calls of `member` that reach the service. Returns
        a function telling how many it has seen; the monitor is ready when this returns."""
        log = os.path.join(self.base, f"monitor-{member}.log")
        with open(log, "w") as out:
            self.start(["dbus-monitor", "--address", self.address,
                        f"type='method_call',destination='org.morvaline.Guard1',member='{member}'",
                        "type='method_call',destination='org.morvaline.Guard1',member='Ping'"],
                       stdout=out, stderr=subprocess.DEVNULL)
        self.control("Calls")  # the control connection, opened

        def seen(name):
            with open(log) as f:
                return f.read().count(f"member={name}")

        def pinged():
            self._control_bus.call_blocking("org.morvaline.Guard1", "/org/morvaline/Guard1",
                                            "org.freedesktop.DBus.Peer", "Ping", "", [],
                                            timeout=LIMIT)
            return seen("Ping")
        if not wait_for(pinged):
            raise RuntimeError("the monitor did not start")
        return lambda: seen(member)

    def file_bytes(self):
        with open(self.file, "rb") as f:
            return f.read()

    def slot(self, index):
        return self.file_bytes().split(b"\r\n")[index].strip(b'"').decode()

    def journal(self):
        """What the service has written to its journal so far."""
        with open(self.service_log, errors="replace") as f:
            return f.read()

    def close(self):
        if self._control is not None:
            self._control_bus.close()
            self._control = None
        if self._polkit is not None:
            self._polkit_bus.close()
            self._polkit = None
        end_all(self.procs)
        if os.path.exists(self.service_log):
            sys.stderr.write(self.journal())
        shutil.rmtree(self.base, ignore_errors=True)


class RigCase(unittest.TestCase):
    """A test case with one rig at a time, ended with the test."""

    rig = None
    polkit = False  # a stand-in polkit on the rig's bus

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root: the service runs as root, the child as uid 65534")

    def tearDown(self):
        if self.rig:
            self.rig.close()
            self.rig = None

    def open(self, speed=1, session=True, **settings):
        # A row of a table that failed left its rig: it ends before the next one starts.
        if self.rig:
            self.rig.close()
            self.rig = None
        self.rig = Rig(speed, settings_file(**settings) if settings else None,
                       polkit=self.polkit)
        if session:
            self.rig.control("AddSession", "c1", 65534, USER)
            self.assertTrue(wait_for(lambda: self.rig.child("GetState").get("guarded")))
        return self.rig
