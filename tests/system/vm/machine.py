#!/usr/bin/python3
"""One boot of the test's Debian 12 in qemu: no network, the kernel booted directly, serial
ports the test reads and types on, a monitor for screenshots and wake-ups. Everything the guest
prints is kept in the run's folder. The machine ends with the test, however the test ends."""

import ctypes
import os
import re
import select
import signal
import socket
import subprocess
import threading
import time

import pexpect
import pexpect.fdpexpect

_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1
LIMIT = 600  # seconds: a boot under software emulation on a busy machine


def accelerator():
    """KVM where it boots Debian's kernel; the paravirtual KVM of some hosts does not."""
    if os.path.exists("/sys/module/kvm_pvm") or not os.access("/dev/kvm", os.R_OK | os.W_OK):
        return ["-accel", "tcg,thread=multi"]
    return ["-accel", "kvm", "-cpu", "host"]


def _connect(path, limit=60):
    end = time.monotonic() + limit
    while True:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(path)
            return s
        except OSError:
            s.close()
            if time.monotonic() > end:
                raise
            time.sleep(0.1)


class Journal:
    """The guest's journal as it is written (journalctl -o short-monotonic on ttyS2): each line
    with the guest's own monotonic seconds, so the emulation's speed does not matter."""

    LINE = re.compile(r"^\[\s*(\d+\.\d+)\]\s+(.*)$")

    def __init__(self, sock, transcript):
        self.sock = sock
        self._transcript = transcript
        self._lines = []
        self._cond = threading.Condition()
        self._closed = False
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            self._transcript.write(chunk)
            self._transcript.flush()
            buf += chunk
            *whole, buf = buf.split(b"\n")
            with self._cond:
                for raw in whole:
                    m = self.LINE.match(raw.decode("utf-8", "replace").strip("\r"))
                    if m:
                        self._lines.append((float(m.group(1)), m.group(2)))
                self._cond.notify_all()
        with self._cond:
            self._closed = True
            self._cond.notify_all()

    def lines(self, pattern=None):
        with self._cond:
            lines = list(self._lines)
        if pattern is None:
            return lines
        rx = re.compile(pattern)
        return [(t, text) for t, text in lines if rx.search(text)]

    def wait(self, pattern, limit=LIMIT, after=0.0):
        """The first line matching pattern at or after the guest's time `after`: (time, match)."""
        rx = re.compile(pattern)
        end = time.monotonic() + limit
        seen = 0
        with self._cond:
            while True:
                for t, text in self._lines[seen:]:
                    m = rx.search(text)
                    if m and t >= after:
                        return t, m
                seen = len(self._lines)
                if self._closed:
                    raise AssertionError(f"the guest's journal ended without /{pattern}/")
                left = end - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"no /{pattern}/ in the guest's journal in {limit} s")
                self._cond.wait(min(left, 1.0))


class Machine:
    def __init__(self, image, disk, run_drive, folder, name):
        self.folder = folder
        self.name = name
        sock = lambda n: os.path.join(folder, f".{name}-{n}.sock")
        self._socks = {n: sock(n) for n in ("s0", "s1", "s2", "s3", "mon")}
        for p in self._socks.values():
            if os.path.exists(p):
                os.unlink(p)
        argv = ["qemu-system-x86_64", *accelerator(), "-machine", "q35", "-smp", "2", "-m", "2048",
                "-nic", "none", "-no-reboot", "-display", "none", "-vga", "std",
                "-kernel", os.path.join(image, "vmlinuz"),
                "-initrd", os.path.join(image, "initrd.img"),
                "-append", "console=ttyS0 root=/dev/vda rw systemd.show_status=1",
                "-drive", f"file={disk},format=qcow2,if=virtio",
                "-drive", f"file={run_drive},format=raw,if=virtio,readonly=on",
                "-monitor", f"unix:{self._socks['mon']},server=on,wait=off"]
        for n in ("s0", "s1", "s2", "s3"):
            argv += ["-chardev", f"socket,id={n},path={self._socks[n]},server=on,wait=off",
                     "-serial", f"chardev:{n}"]
        self._stderr = open(os.path.join(folder, f"{name}-qemu.log"), "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            argv, stdin=subprocess.DEVNULL, stdout=self._stderr, stderr=subprocess.STDOUT,
            start_new_session=True,
            preexec_fn=lambda: _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL))
        self._files = [self._stderr]
        console = self._open(f"{name}-console.log")
        self._console_sock = _connect(self._socks["s0"])
        self._power_down = threading.Event()
        threading.Thread(target=self._drain, args=(self._console_sock, console),
                         daemon=True).start()
        self.journal = Journal(_connect(self._socks["s2"]), self._open(f"{name}-journal.log"))
        self._mon = _connect(self._socks["mon"])
        self._mon_lock = threading.Lock()
        self._ttys = {}

    def _open(self, name):
        f = open(os.path.join(self.folder, name), "wb")
        self._files.append(f)
        return f

    def _drain(self, sock, f):
        tail = b""
        while True:
            try:
                chunk = sock.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            f.write(chunk)
            f.flush()
            tail = (tail + chunk)[-4096:]
            if b"reboot: Power down" in tail:
                self._power_down.set()

    def tty(self, n):
        """pexpect on serial port n (1 or 3), its transcript kept."""
        if n not in self._ttys:
            s = _connect(self._socks[f"s{n}"])
            t = pexpect.fdpexpect.fdspawn(s.fileno(), timeout=LIMIT, encoding="utf-8",
                                          codec_errors="replace")
            t.logfile_read = open(os.path.join(self.folder, f"{self.name}-ttyS{n}.log"), "w")
            self._files.append(t.logfile_read)
            t._sock = s
            self._ttys[n] = t
        return self._ttys[n]

    def monitor(self, command):
        """One command on qemu's human monitor: its answer."""
        with self._mon_lock:
            self._mon.setblocking(False)
            try:
                while self._mon.recv(65536):
                    pass
            except (BlockingIOError, OSError):
                pass
            self._mon.setblocking(True)
            self._mon.sendall(command.encode() + b"\n")
            out = b""
            end = time.monotonic() + 60
            # The monitor echoes the command with terminal codes between its letters.
            clean = lambda: re.sub(rb"\x1b\[[0-9;]*[A-Za-z]|\x1b[^\[]", b"", out)
            while time.monotonic() < end:
                text = clean()
                if text.rstrip().endswith(b"(qemu)") and command.encode() in text:
                    break
                r, _, _ = select.select([self._mon], [], [], 1)
                if r:
                    chunk = self._mon.recv(65536)
                    if not chunk:
                        break
                    out += chunk
            return clean().decode("utf-8", "replace")

    def screenshot(self, name):
        ppm = os.path.join(self.folder, name + ".ppm")
        self.monitor(f"screendump {ppm}")
        if os.path.exists(ppm) and subprocess.run(
                ["convert", ppm, os.path.join(self.folder, name + ".png")],
                capture_output=True).returncode == 0:
            os.unlink(ppm)
            return os.path.join(self.folder, name + ".png")
        return ppm

    def up_seconds(self):
        return time.monotonic() - self.started

    def wake_after_suspend(self, journal, after, unless, limit=180):
        """Sees the guest through a suspend: woken from the monitor if it stays asleep (some
        wake on their own at once). Returns when the kernel says it is back, or at once when a
        line matching `unless` says there will be no suspend."""
        end = time.monotonic() + limit
        while not [t for t, _ in journal.lines(r"kernel: PM: suspend exit") if t >= after]:
            if [t for t, _ in journal.lines(unless) if t >= after]:
                return
            if "suspended" in self.monitor("info status"):
                self.monitor("system_wakeup")
            if time.monotonic() > end:
                raise AssertionError(f"the guest did not come back from its suspend in {limit} s")
            time.sleep(0.5)

    def wait_off(self, limit=LIMIT):
        """Waits for the guest to power itself off: its kernel says "Power down", and qemu
        ends. (After a suspend, qemu's emulated q35 sometimes misses the power-off that follows,
        and the guest's kernel then panics: the machine is ended here, as it was off.)"""
        end = time.monotonic() + limit
        while self.process.poll() is None:
            if self._power_down.is_set():
                try:
                    return self.process.wait(30)
                except subprocess.TimeoutExpired:
                    os.killpg(self.process.pid, signal.SIGKILL)
                    return self.process.wait()
            if time.monotonic() > end:
                raise AssertionError(f"the guest was still running {limit} s later")
            time.sleep(0.5)
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        for t in self._ttys.values():
            t._sock.close()
        for s in (self._console_sock, self._mon, self.journal.sock):
            s.close()
        for f in self._files:
            f.close()
        for p in self._socks.values():
            if os.path.exists(p):
                os.unlink(p)
