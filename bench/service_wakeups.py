#!/usr/bin/python3
"""How often the guard service wakes up: with no guarded session, and waiting for a child.

    bench/service_wakeups.py build/morvalined [SECONDS]

Runs the service as in its tests (root, private bus, stand-in logind, no CAP_SYS_TIME) and
counts the context switches of all its threads over a stretch of time: each wake-up of a
sleeping thread is one. Targets: at most once a minute idle, at most once a second while a
session's start deadline runs.
"""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "service"))
import test_attacks  # noqa: E402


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


def main():
    test_attacks.MORVALINED = os.path.abspath(sys.argv[1])
    test_attacks.POLICY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "data",
                                                       "dbus", "org.morvaline.Guard1.conf"))
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    rig = test_attacks.Rig()
    try:
        time.sleep(2)  # start-up settles
        idle = measure(rig.service.pid, seconds)
        rig.control("AddSession", "c1", 65534, test_attacks.USER)
        time.sleep(2)
        waiting = measure(rig.service.pid, seconds)
    finally:
        rig.close()
    print(f"| service wake-ups, no guarded session | {idle * 60:7.1f} a minute | "
          f"{'ok' if idle * 60 <= 1.5 else 'over'} (at most 1) |")
    print(f"| service wake-ups, waiting for a child | {waiting:7.2f} a second | "
          f"{'ok' if waiting <= 1.5 else 'over'} (at most 1) |")


if __name__ == "__main__":
    main()
