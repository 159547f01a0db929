#!/usr/bin/python3
"""The booted test's Debian 12: made with mmdebstrap from Debian's repositories, kept in a cache
keyed by everything that goes into it, so that only the first run pays for it.

What the image holds never depends on the package under test: the package comes with each run on
a drive of its own, and its dependencies (read from the .deb) are part of the key.
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

SUITE = "bookworm"
MIRROR = "http://deb.debian.org/debian"
SECURITY = "http://deb.debian.org/debian-security"
USERS = {"parent": "Parent-pw-1", "child": "Child-pw-2"}

# The booted system (systemd, logind, polkit), text logins, graphical logins through lightdm
# on an X server without a GPU into a small openbox session and into GNOME (Debian's default
# desktop, which starts autostart programs outside the login session; software rendering), and
# what the test reads the window with.
PACKAGES = [
    "systemd-sysv", "dbus", "libpam-systemd", "polkitd", "udev", "kmod",
    "linux-image-amd64", "login", "passwd", "sudo", "man-db", "procps", "iproute2",
    "lightdm", "lightdm-autologin-greeter", "xserver-xorg-core", "xserver-xorg-input-libinput",
    "openbox", "python3-xdg", "gnome-session", "gnome-shell", "libgl1-mesa-dri",
    "dbus-user-session", "x11-utils", "xdotool",
    # The parent's desktop: polkit's graphical agent and a notification daemon.
    "lxpolkit", "dunst",
]

# Serial ports: ttyS0 the console, ttyS1 and ttyS3 logins, ttyS2 the journal for the host.
JOURNAL_UNIT = """\
[Unit]
Description=The journal on the third serial port, for the test outside
DefaultDependencies=no
After=systemd-journald.service

[Service]
ExecStart=/bin/journalctl --boot --follow --output=short-monotonic --no-hostname --no-pager
StandardOutput=file:/dev/ttyS2

[Install]
WantedBy=sysinit.target
"""

# The child's graphical logins: lightdm logs the child in at once, and again after a log-out.
LIGHTDM_CONF = """\
[Seat:*]
autologin-user=child
autologin-user-timeout=0
autologin-session=openbox
user-session=openbox
greeter-session=lightdm-autologin-greeter
"""

# Runs from the child's own graphical session: the script comes with each run.
CHILD_AUTOSTART = """\
[Desktop Entry]
Type=Application
Name=The child's tries
Exec=/bin/sh /mnt/run/child-tries.sh
"""

PARENT_AUTOSTART = """\
[Desktop Entry]
Type=Application
Name=The parent's tries
Exec=/bin/sh /mnt/run/parent-tries.sh
"""

FSTAB = """\
/dev/vda / ext4 rw,errors=remount-ro 0 1
/dev/vdb /mnt/run ext4 ro,nofail,x-systemd.device-timeout=30s 0 0
"""


def _customize(root):
    def write(path, text, mode=0o644):
        full = os.path.join(root, path.lstrip("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
        os.chmod(full, mode)

    def chroot(*argv, stdin=None):
        subprocess.run(["chroot", root, *argv], input=stdin, text=True, check=True)

    write("/etc/hostname", "morvaline-vm\n")
    write("/etc/hosts", "127.0.0.1 localhost\n127.0.1.1 morvaline-vm\n")
    write("/etc/fstab", FSTAB)
    os.makedirs(os.path.join(root, "mnt/run"), exist_ok=True)
    write("/etc/systemd/system/journal-serial.service", JOURNAL_UNIT)
    # The greeter's own file names a user nobody has; it is read after any other in the folder.
    write("/etc/lightdm/lightdm.conf.d/lightdm-autologin-greeter.conf", LIGHTDM_CONF)
    # The parent starts the graphical login by hand in the second boot.
    chroot("systemctl", "disable", "lightdm.service")
    chroot("systemctl", "set-default", "multi-user.target")
    chroot("systemctl", "enable", "journal-serial.service",
           "serial-getty@ttyS1.service", "serial-getty@ttyS3.service")
    chroot("useradd", "--create-home", "--shell", "/bin/bash", "--groups", "sudo", "parent")
    chroot("useradd", "--create-home", "--shell", "/bin/bash", "child")
    chroot("chpasswd", stdin="".join(f"{u}:{p}\n" for u, p in USERS.items()))
    write("/home/child/.config/autostart/child-tries.desktop", CHILD_AUTOSTART)
    chroot("chown", "-R", "child:child", "/home/child/.config")
    write("/home/parent/.config/autostart/parent-tries.desktop", PARENT_AUTOSTART)
    chroot("chown", "-R", "parent:parent", "/home/parent/.config")
    # The journal stays on disk, for a look after a failed run.
    os.makedirs(os.path.join(root, "var/log/journal"), exist_ok=True)


def package_dependencies(deb):
    """The first choice of each dependency of the .deb, without versions."""
    out = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True,
                         check=True).stdout
    names = []
    for dep in out.split(","):
        first = dep.split("|")[0].strip()
        if first:
            names.append(first.split()[0].split(":")[0])
    return names


def key_of(packages):
    h = hashlib.sha256()
    h.update("\n".join([SUITE, MIRROR, *sorted(set(packages))]).encode())
    with open(os.path.abspath(__file__), "rb") as f:
        h.update(f.read())
    return h.hexdigest()[:16]


def cache_root():
    if os.environ.get("MORVALINE_VM_CACHE"):
        return os.environ["MORVALINE_VM_CACHE"]
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "morvaline", "vm")


def image_for(deb, log=print, others=()):
    """The folder with disk.img, vmlinuz and initrd.img for the dependencies of the package and
    of the `others` beside it (not on each other): from the cache, or made now."""
    ours = {"morvaline"}
    needed = package_dependencies(deb)
    for other in others:
        needed += [p for p in package_dependencies(other) if p not in ours]
    packages = sorted(set(PACKAGES + needed))
    root = cache_root()
    folder = os.path.join(root, key_of(packages))
    if os.path.exists(os.path.join(folder, "ready")):
        log(f"image: cached in {folder}")
        return folder
    os.makedirs(root, exist_ok=True)
    work = tempfile.mkdtemp(prefix="making-", dir=root)
    try:
        tree = os.path.join(work, "tree")
        hook = f"{sys.executable} {os.path.abspath(__file__)} --customize \"$1\""
        log(f"image: mmdebstrap {SUITE}, {len(packages)} packages")
        subprocess.run(
            ["mmdebstrap", "--variant=apt", "--include=" + ",".join(packages),
             "--customize-hook=" + hook, SUITE, tree,
             f"deb {MIRROR} {SUITE} main", f"deb {MIRROR} {SUITE}-updates main",
             f"deb {SECURITY} {SUITE}-security main"],
            check=True, stdin=subprocess.DEVNULL)
        boot = os.path.join(tree, "boot")
        kernel = sorted(f for f in os.listdir(boot) if f.startswith("vmlinuz-"))[-1]
        shutil.copyfile(os.path.join(boot, kernel), os.path.join(work, "vmlinuz"))
        shutil.copyfile(os.path.join(boot, kernel.replace("vmlinuz", "initrd.img")),
                        os.path.join(work, "initrd.img"))
        subprocess.run(["mkfs.ext4", "-q", "-F", "-L", "root", "-d", tree,
                        os.path.join(work, "disk.img"), "4G"], check=True)
        shutil.rmtree(tree)
        open(os.path.join(work, "ready"), "w").close()
        # Older images go: one is enough.
        for old in os.listdir(root):
            if old != os.path.basename(work) and not old.startswith("making-"):
                shutil.rmtree(os.path.join(root, old), ignore_errors=True)
        os.rename(work, folder)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    log(f"image: made in {folder}")
    return folder


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--customize":
        _customize(sys.argv[2])
    elif len(sys.argv) == 2:
        print(image_for(sys.argv[1]))
    else:
        sys.exit("usage: image.py MORVALINE.deb | --customize ROOT")
