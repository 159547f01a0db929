#!/usr/bin/python3
"""The guard service measured: its wake-ups, a clock jump to its undoing, the memory of the
service with the real window as its client beside the bare window, and how late the start
deadline's power-off comes under the child's floods of calls.

    bench/service_bench.py MORVALINED MORVALINE BARE_WINDOW [SECONDS]

Runs the service as in its tests (root, private bus, stand-in logind, no CAP_SYS_TIME) and
the window as uid 65534 in a private X server. Wake-ups are the context switches of all the
service's threads (each wake-up of a sleeping thread is one). The clock is the service's own
(--trial-clock), moved through its offset file: the machine's clock is never set.
"""
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "service"))
import rig as harness  # noqa: E402
import test_window  # noqa: E402

TYPICAL_TRAY_CLIENT_AND_DAEMON_MIB = 96
# The service's target under a flood of large messages: its own size, and what the bus queues
# for it (127 MiB) twice over, read and being answered.
LARGE_FLOOD_MIB = 320


def switches(pid):
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        with open(status) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def measure(pid, seconds):
    before = switches(pid)
    time.sleep(seconds)
    return (switches(pid) - before) / seconds


def pss_mib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        return int(re.search(r"^Pss:\s+(\d+) kB", f.read(), re.M).group(1)) / 1024


def program_in_group(pgid, name):
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            pid = int(stat.split("/")[2])
            if int(fields[2]) == pgid and os.path.basename(os.readlink(f"/proc/{pid}/exe")) == name:
                return pid
        except (OSError, ValueError, IndexError):
            pass
    return None


def offset_ms(path):
    try:
        with open(path) as f:
            return int(f.read().strip() or 0)
    except (OSError, ValueError):
        return None


def count_calls(path):
    with open(path, errors="replace") as f:
        return sum(1 for line in f if line.startswith("method call"))


def window_messages(morvaline, seconds):
    """Calls from the real window to the service, seen by a monitor on the private bus: while
    the window waits, while it plays, and for 100 mouse moves over it."""
    display = test_window.Display()
    rig = harness.Rig(settings=harness.settings_file(last=harness.today(),
                                                               remaining="7200"))
    case = test_window.Window()
    case.display, case.rig, case.windows = display, rig, []
    case.home = tempfile.mkdtemp(prefix="morvaline-child-")
    os.chown(case.home, 65534, 65534)
    case.program = os.path.join(case.home, "morvaline")
    shutil.copy(morvaline, case.program)
    os.chmod(case.program, 0o755)
    log = os.path.join(case.home, "monitor.log")
    monitor = None
    try:
        rig.control("AddSession", "c1", 65534, harness.USER)
        harness.wait_for(lambda: rig.child("GetState").get("guarded"))
        with open(log, "w") as out:
            monitor = harness.spawn(
                ["dbus-monitor", "--address", rig.address,
                 "type='method_call',destination='org.morvaline.Guard1'"], stdout=out,
                stderr=subprocess.DEVNULL)
        case.window()
        main = test_window.find_window(test_window.MAIN)
        time.sleep(5)  # start-up settles
        before = count_calls(log)
        time.sleep(seconds)
        waiting = (count_calls(log) - before) * 60 / seconds
        before = count_calls(log)
        test_window.xdotool("windowactivate", "--sync", main)
        for i in range(100):
            # Back and forth over the panel and the buttons.
            test_window.xdotool("mousemove", "--window", main, str(40 + (i % 10) * 50),
                                str(40 + (i // 10) * 20))
        time.sleep(2)
        moves = count_calls(log) - before
        test_window.press_start(main)
        harness.wait_for(lambda: rig.child("GetState").get("playing"))
        time.sleep(3)
        before = count_calls(log)
        time.sleep(seconds)
        playing = (count_calls(log) - before) * 60 / seconds
    finally:
        if monitor:
            harness.end_all([monitor])
        case.tearDown()
    return [("window's calls to the service: waiting", f"{waiting:.1f} a minute", "", "0",
             waiting == 0),
            ("window's calls to the service: playing", f"{playing:.1f} a minute", "", "0",
             playing == 0),
            ("window's calls to the service: 100 mouse moves", f"{moves}", "", "0",
             moves == 0)]


def main():
    morvalined, morvaline, bare = (os.path.abspath(a) for a in sys.argv[1:4])
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 60
    harness.MORVALINED = morvalined
    harness.POLICY = os.path.abspath(os.path.join(HERE, "..", "data", "dbus",
                                                       "org.morvaline.Guard1.conf"))
    test_window.MORVALINE = morvaline
    rows = []

    # Wake-ups.
    rig = harness.Rig()
    try:
        time.sleep(2)  # start-up settles
        idle = measure(rig.service.pid, seconds)
        rig.control("AddSession", "c1", 65534, harness.USER)
        time.sleep(2)
        waiting = measure(rig.service.pid, seconds)
    finally:
        rig.close()
    # Each minute the service looks at logind's sessions again (asked over the bus here, where
    # logind keeps no record): its timer, the call and the answer.
    rows.append(("service wake-ups, no guarded session", f"{idle * 60:.1f} a minute", "",
                 "<= 5 a minute", idle * 60 <= 5.5))
    rows.append(("service wake-ups, waiting for a child", f"{waiting:.2f} a second", "",
                 "<= 1 a second", waiting <= 1.5))

    # A clock jump to its undoing, in the service (the clock lock is on).
    clock_dir = tempfile.mkdtemp(prefix="morvaline-clock-")
    clock = os.path.join(clock_dir, "clock")
    rig = harness.Rig(service_args=("--trial-clock", clock))
    undo = []
    try:
        rig.control("AddSession", "c1", 65534, harness.USER)
        harness.wait_for(lambda: rig.child("GetState").get("guarded"))
        time.sleep(1)
        for jump in range(1, 8):
            with open(clock, "w") as f:
                f.write(f"{jump * 60000}\n")
            began = time.monotonic()
            while time.monotonic() - began < 5:
                value = offset_ms(clock)
                if value is not None and abs(value) < 5000:
                    undo.append((time.monotonic() - began) * 1000)
                    break
            time.sleep(0.5)
    finally:
        rig.close()
        for name in os.listdir(clock_dir):
            os.unlink(os.path.join(clock_dir, name))
        os.rmdir(clock_dir)
    median = statistics.median(undo) if len(undo) == 7 else float("inf")
    rows.append(("clock jump to undone in the service (median of 7)", f"{median:.2f} ms", "",
                 "< 10 ms", median < 10))

    # Memory: the real window as the service's client, beside the bare window.
    display = test_window.Display()
    rig = harness.Rig(settings=harness.settings_file())
    case = test_window.Window()
    case.display, case.rig, case.windows = display, rig, []
    case.home = tempfile.mkdtemp(prefix="morvaline-child-")
    os.chown(case.home, 65534, 65534)
    case.program = os.path.join(case.home, "morvaline")
    shutil.copy(morvaline, case.program)
    os.chmod(case.program, 0o755)
    try:
        rig.control("AddSession", "c1", 65534, harness.USER)
        harness.wait_for(lambda: rig.child("GetState").get("guarded"))
        w = case.window()
        test_window.find_window(test_window.MAIN)
        time.sleep(5)
        window_pid = program_in_group(w.pid, "morvaline")
        window_mib, service_mib = pss_mib(window_pid), pss_mib(rig.service.pid)
        b = subprocess.Popen([bare], env=dict(os.environ, DISPLAY=display.name),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        test_window.find_window("bare")
        time.sleep(5)
        bare_mib = pss_mib(b.pid)
        b.kill()
        b.wait()
    finally:
        case.tearDown()
    total = window_mib + service_mib
    limit = TYPICAL_TRAY_CLIENT_AND_DAEMON_MIB / 3
    rows.append(("memory (PSS): window", f"{window_mib:.1f} MiB", f"{bare_mib:.1f} MiB", "", None))
    rows.append(("memory (PSS): service", f"{service_mib:.1f} MiB", f"{bare_mib:.1f} MiB", "",
                 None))
    rows.append(("memory (PSS): window and service", f"{total:.1f} MiB", f"{bare_mib:.1f} MiB",
                 f"< {limit:.0f} MiB", total < limit))

    rows += window_messages(morvaline, seconds)

    # The start deadline under the child's floods: how late the power-off comes. The service
    # runs ten times as fast (libfaketime), so each row takes 20 s; lateness is real time.
    floods = [("no flood", None),
              ("1 connection x 128 calls", ("calls", 1, 128)),
              ("16 connections x 128 calls", ("calls", 16, 128)),
              ("64 connections x 128 calls", ("calls", 64, 128)),
              ("a client never reading replies", ("deaf",)),
              ("128 waiting 1 MiB passwords", ("passwords", 128, 1 << 20)),
              ("4 connections x 8 MiB calls, from before the login", ("large", 4, "call")),
              ("4 connections x 8 MiB signals, from before the login", ("large", 4, "signal"))]
    for name, flood in floods:
        rig = harness.Rig(speed=10)
        peak = None
        try:
            if flood and flood[0] == "large":
                rig.flood(*flood)
                rig.control("AddSession", "c1", 65534, harness.USER)
            else:
                rig.control("AddSession", "c1", 65534, harness.USER)
                if flood:
                    rig.flood(*flood)
            harness.wait_for(lambda: harness.powered_off(rig.calls()), 120)
            times = rig.control("CallTimes")
            began = next(t for what, t in times if what == "SessionNew c1")
            off = [t for what, t in times if harness.powered_off([what])]
            late = off[0] - began - 201 / rig.speed if off else float("inf")
            if flood and flood[0] == "large":
                with open(f"/proc/{rig.service.pid}/status") as f:
                    peak = next(int(line.split()[1]) for line in f
                                if line.startswith("VmHWM")) / 1024
        finally:
            rig.close()
        rows.append((f"deadline late, flood: {name}", f"{late:+.2f} s", "", "<= 1 s",
                     late <= 1))
        if peak is not None:
            # What the bus holds for the service (127 MiB) and the messages it is reading.
            rows.append((f"service's peak memory, flood: {name}", f"{peak:.0f} MiB", "",
                         f"< {LARGE_FLOOD_MIB} MiB", peak < LARGE_FLOOD_MIB))

    for what, value, beside, target, ok in rows:
        mark = "" if ok is None else ("ok" if ok else "MISS")
        print(f"| {what:<50} | {value:>14} | {beside:>11} | {target:>13} | {mark:<4} |")


if __name__ == "__main__":
    main()
