#!/usr/bin/python3
"""The Debian package installed, removed and purged in a throwaway root this test makes.

    test_package.py DEB_OR_FOLDER SOURCE_DIR

dpkg --root unpacks into a folder and runs the maintainer scripts chrooted there, with a static
busybox for the few commands they use: nothing lands in the machine's own root. The root is made
with or without systemd's traces (/run/systemd/system, recording stand-ins for systemctl and the
deb-systemd-* helpers), so both the machine that runs systemd and the one that does not are seen.
Needs root (dpkg --root and chroot).
"""
import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

DEB = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
PARENT_DEB = ""
if os.path.isdir(DEB):
    found = glob.glob(os.path.join(DEB, "morvaline-parent_*.deb"))
    PARENT_DEB = found[0] if len(found) == 1 else ""
    found = glob.glob(os.path.join(DEB, "morvaline_*.deb"))
    DEB = found[0] if len(found) == 1 else ""
SOURCE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
BUSYBOX = "/bin/busybox"

# What the package installs: path -> mode. Everything is root's.
FILES = {
    "usr/bin/morvaline": 0o755,
    "usr/bin/morvaline-trial": 0o755,
    "usr/sbin/morvalined": 0o755,
    "usr/bin/morvalinectl": 0o755,
    "usr/share/polkit-1/actions/org.morvaline.policy": 0o644,
    "lib/systemd/system/morvalined.service": 0o644,
    "usr/share/dbus-1/system.d/org.morvaline.Guard1.conf": 0o644,
    "usr/share/dbus-1/system-services/org.morvaline.Guard1.service": 0o644,
    "etc/xdg/autostart/morvaline.desktop": 0o644,
    "usr/share/applications/morvaline.desktop": 0o644,
    "usr/share/icons/hicolor/16x16/apps/morvaline.png": 0o644,
    "usr/share/icons/hicolor/32x32/apps/morvaline.png": 0o644,
    "usr/share/man/man1/morvaline.1.gz": 0o644,
    "usr/share/man/man1/morvaline-trial.1.gz": 0o644,
    "usr/share/man/man8/morvalined.8.gz": 0o644,
    "usr/share/man/man1/morvalinectl.1.gz": 0o644,
    "usr/share/doc/morvaline/changelog.gz": 0o644,
    "usr/share/doc/morvaline/copyright": 0o644,
}
# The parent's window, a package of its own: the chart library stays off computers without it.
PARENT_FILES = {
    "usr/bin/morvaline-parent",
    "usr/share/applications/morvaline-parent.desktop",
    "usr/share/man/man1/morvaline-parent.1.gz",
    "usr/share/doc/morvaline-parent/changelog.gz",
    "usr/share/doc/morvaline-parent/copyright",
}
STATE = "var/lib/morvaline"

# The only commands the maintainer scripts (ours and debhelper's) need; never busybox's poweroff,
# reboot or halt. dpkg itself looks for ldconfig and start-stop-daemon in the root's PATH.
APPLETS = ["sh", "mkdir", "chmod", "chown", "rm", "rmdir", "echo", "cat", "test", "[", "true",
           "start-stop-daemon"]

RECORDER = """#!/bin/sh
echo "$(basename "$0") $*" >> /systemd-calls
"""


def installed_copy_of(source_path):
    """A shipped file as installed: the .in files with the service's installed path filled in."""
    with open(os.path.join(SOURCE, source_path), "rb") as f:
        data = f.read()
    return data.replace(b"@CMAKE_INSTALL_FULL_SBINDIR@", b"/usr/sbin")


class ThrowawayRoot:
    def __init__(self, systemd):
        self.path = tempfile.mkdtemp(prefix="morvaline-root-")
        for d in ["bin", "sbin", "usr/bin", "usr/sbin", "dev", "tmp", "etc",
                  "var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"]:
            os.makedirs(self.at(d))
        for f in ["var/lib/dpkg/status", "var/lib/dpkg/available"]:
            open(self.at(f), "w").close()
        shutil.copy(BUSYBOX, self.at("bin/busybox"))
        for applet in APPLETS:
            os.symlink("busybox", self.at("bin", applet))
        os.symlink("/bin/true", self.at("sbin/ldconfig"))
        os.mknod(self.at("dev/null"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        os.chmod(self.at("dev/null"), 0o666)
        if systemd:
            os.makedirs(self.at("run/systemd/system"))
            for tool in ["usr/bin/deb-systemd-helper", "usr/bin/deb-systemd-invoke", "bin/systemctl"]:
                with open(self.at(tool), "w") as f:
                    f.write(RECORDER)
                os.chmod(self.at(tool), 0o755)

    def at(self, *parts):
        return os.path.join(self.path, *parts)

    def dpkg(self, *args):
        env = dict(os.environ, PATH="/usr/sbin:/usr/bin:/sbin:/bin")
        return subprocess.run(["dpkg", "--root=" + self.path, "--force-depends", *args],
                              capture_output=True, text=True, env=env, timeout=300)

    def systemd_calls(self):
        try:
            with open(self.at("systemd-calls")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def deb_field(deb, field):
    return subprocess.run(["dpkg-deb", "-f", deb, field], capture_output=True, text=True,
                          check=True).stdout


class ParentPackage(unittest.TestCase):
    def test_the_parents_window_is_a_package_of_its_own(self):
        self.assertTrue(PARENT_DEB, "no morvaline-parent_*.deb beside the package")
        listing = subprocess.run(["dpkg-deb", "-c", PARENT_DEB], capture_output=True, text=True,
                                 check=True).stdout
        files = {line.split()[-1].lstrip("./") for line in listing.splitlines()
                 if line.startswith("-")}
        self.assertEqual(files, PARENT_FILES)
        depends = deb_field(PARENT_DEB, "Depends")
        self.assertIn("libqt6charts6", depends)
        version = deb_field(DEB, "Version").strip()
        self.assertIn(f"morvaline (= {version})", depends)
        self.assertNotIn("charts", deb_field(DEB, "Depends"))


class Package(unittest.TestCase):
    def root(self, systemd):
        r = ThrowawayRoot(systemd)
        self.addCleanup(r.remove)
        return r

    def run_dpkg(self, root, *args):
        done = root.dpkg(*args)
        self.assertEqual(done.returncode, 0, f"dpkg {' '.join(args)}:\n{done.stdout}{done.stderr}")
        return done

    def guard_a_user(self, root):
        """A guarded user's settings as the service keeps them."""
        folder = root.at(STATE, "kid")
        os.mkdir(folder, 0o700)
        with open(os.path.join(folder, "rivirev.txt"), "wb") as f:
            f.write(b'"DEMO"\r\n')
        return os.path.join(folder, "rivirev.txt")

    def test_install_remove_purge_where_systemd_does_not_run(self):
        root = self.root(systemd=False)
        self.run_dpkg(root, "-i", DEB)

        # Every installed file: exactly the expected set, root's, with its mode.
        with open(root.at("var/lib/dpkg/info/morvaline.list")) as f:
            listed = {p.lstrip("/") for p in f.read().split()} - {"", "."}
        files = {p for p in listed if not os.path.isdir(root.at(p))}
        self.assertEqual(files, set(FILES))
        for path, mode in FILES.items():
            st = os.lstat(root.at(path))
            self.assertTrue(stat.S_ISREG(st.st_mode), path)
            self.assertEqual((stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid), (mode, 0, 0), path)
        for path in listed - files:
            st = os.lstat(root.at(path))
            self.assertEqual((stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid), (0o755, 0, 0), path)
        st = os.stat(root.at(STATE))
        self.assertTrue(stat.S_ISDIR(st.st_mode))
        self.assertEqual((stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid), (0o700, 0, 0))

        # The shipped bus policy, unit, activation and autostart files are the repository's own,
        # the policy being the one the guard service's tests run with.
        for installed, source in [
                ("usr/share/dbus-1/system.d/org.morvaline.Guard1.conf", "data/dbus/org.morvaline.Guard1.conf"),
                ("lib/systemd/system/morvalined.service", "data/systemd/morvalined.service.in"),
                ("usr/share/dbus-1/system-services/org.morvaline.Guard1.service",
                 "data/dbus/org.morvaline.Guard1.service.in"),
                ("etc/xdg/autostart/morvaline.desktop", "data/autostart/morvaline.desktop")]:
            with open(root.at(installed), "rb") as f:
                self.assertEqual(f.read(), installed_copy_of(source), installed)
        self.assertEqual(root.systemd_calls(), [])

        # Removing keeps the guarded users' settings (and the autostart conffile, which names
        # the program only through TryExec, so it starts nothing).
        settings = self.guard_a_user(root)
        self.run_dpkg(root, "-r", "morvaline")
        self.assertFalse(os.path.exists(root.at("usr/sbin/morvalined")))
        self.assertFalse(os.path.exists(root.at("usr/bin/morvaline")))
        with open(settings, "rb") as f:
            self.assertEqual(f.read(), b'"DEMO"\r\n')
        with open(root.at("etc/xdg/autostart/morvaline.desktop")) as f:
            self.assertIn("TryExec=morvaline\n", f.read())

        # Purging says what it removes, then removes it.
        purged = self.run_dpkg(root, "-P", "morvaline")
        self.assertIn("/var/lib/morvaline", purged.stdout + purged.stderr)
        self.assertFalse(os.path.exists(root.at(STATE)))
        self.assertFalse(os.path.exists(root.at("etc/xdg/autostart/morvaline.desktop")))
        status = subprocess.run(["dpkg-query", "--admindir=" + root.at("var/lib/dpkg"), "-W",
                                 "-f=${db:Status-Status}", "morvaline"], capture_output=True, text=True)
        self.assertIn(status.stdout, ["", "not-installed"])

    def test_service_enabled_started_and_stopped_where_systemd_runs(self):
        root = self.root(systemd=True)
        self.run_dpkg(root, "-i", DEB)
        calls = root.systemd_calls()
        self.assertIn("deb-systemd-helper enable morvalined.service", calls)
        self.assertIn("deb-systemd-invoke start morvalined.service", calls)

        settings = self.guard_a_user(root)
        self.run_dpkg(root, "-r", "morvaline")
        self.assertIn("deb-systemd-invoke stop morvalined.service", root.systemd_calls())
        self.assertTrue(os.path.exists(settings))

        self.run_dpkg(root, "-P", "morvaline")
        self.assertIn("deb-systemd-helper purge morvalined.service", root.systemd_calls())
        self.assertFalse(os.path.exists(root.at(STATE)))


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: dpkg --root and chroot need root")
        sys.exit(77)
    if not os.path.isfile(DEB) or not os.path.isdir(SOURCE):
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1], verbosity=2)
