#!/usr/bin/env bash
# Installs into a temporary prefix and checks what a desktop needs is there and valid.
set -euo pipefail
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/morvaline sbin/morvalined bin/morvalinectl bin/morvaline-parent \
         share/applications/morvaline-parent.desktop share/polkit-1/actions/org.morvaline.policy \
         share/applications/morvaline.desktop \
         lib/systemd/system/morvalined.service share/dbus-1/system.d/org.morvaline.Guard1.conf \
         share/dbus-1/system-services/org.morvaline.Guard1.service etc/xdg/autostart/morvaline.desktop \
         share/icons/hicolor/16x16/apps/morvaline.png share/icons/hicolor/32x32/apps/morvaline.png; do
  if [ ! -s "$prefix/$f" ]; then echo "missing: $f"; fail=1; fi
done
[ -x "$prefix/bin/morvaline" ] || { echo "not executable: bin/morvaline"; fail=1; }
desktop-file-validate "$prefix/share/applications/morvaline.desktop" || fail=1
desktop-file-validate "$prefix/share/applications/morvaline-parent.desktop" || fail=1
desktop-file-validate "$prefix/etc/xdg/autostart/morvaline.desktop" || fail=1
grep -qx "ExecStart=$prefix/sbin/morvalined" "$prefix/lib/systemd/system/morvalined.service" \
  || { echo "the unit does not start the installed service"; fail=1; }
grep -qx "Exec=$prefix/sbin/morvalined" "$prefix/share/dbus-1/system-services/org.morvaline.Guard1.service" \
  || { echo "D-Bus activation does not start the installed service"; fail=1; }
for size in 16 32; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/morvaline.png" | grep -q "${size} x ${size}" \
    || { echo "icon ${size} has the wrong size"; fail=1; }
done
exit "$fail"
