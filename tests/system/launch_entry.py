#!/usr/bin/python3
"""Reads a desktop entry's Exec= the way GLib (a GNOME desktop) does, and launches it.

    launch_entry.py ENTRY

Prints the program that the entry names, after the key file's string escapes, GLib's shell
quoting and the field codes ("%%" is one "%"). Then launches the entry through
GDesktopAppInfo and prints "launched"; GLib declines entries whose program path holds a "%"
(it looks the program up before expanding field codes), and then prints "declined".
"""
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def expand_field_codes(arg):
    out, i = [], 0
    while i < len(arg):
        if arg[i] == "%" and i + 1 < len(arg):
            if arg[i + 1] == "%":
                out.append("%")
            i += 2  # other codes stand for files or URLs; an autostart launch has none
        else:
            out.append(arg[i])
            i += 1
    return "".join(out)


keyfile = GLib.KeyFile()
keyfile.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
exec_line = keyfile.get_string("Desktop Entry", "Exec")
ok, argv = GLib.shell_parse_argv(exec_line)
print(expand_field_codes(argv[0]))

try:
    info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
except TypeError:
    info = None
if info is None:
    print("declined")
else:
    info.launch([], None)
    print("launched")
