#!/usr/bin/python3
"""Prints the names of everything a running application shows, through AT-SPI.

    atspi_names.py APPLICATION

Reads the accessibility bus of the session in DBUS_SESSION_BUS_ADDRESS; one name a line.
"""
import sys

import pyatspi


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    if node.name:
        print(node.name, flush=True)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == sys.argv[1]:
            walk(app)


if __name__ == "__main__":
    main()
