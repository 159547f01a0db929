#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(qt6-base-dev qt6-charts-dev libqt6opengl6-dev libcanberra-dev libsystemd-dev libdbus-1-dev libtomlplusplus-dev pkg-config sound-theme-freedesktop cmake g++ clang libclang-rt-14-dev ninja-build fonts-liberation xvfb xauth x11-utils xdotool openbox imagemagick dbus dbus-daemon faketime desktop-file-utils file python3-gi gir1.2-glib-2.0 python3-dbus
  build-essential dpkg-dev debhelper lintian busybox-static
  dunst libcanberra-pulse pulseaudio pulseaudio-utils xfce4-panel python3-pyatspi
  mmdebstrap qemu-system-x86 qemu-utils e2fsprogs python3-pexpect python3-dbusmock)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
