#!/usr/bin/env bash
# Runs a service test against the service and the bus policy as the package ships them, unpacked
# (never installed) into a temporary folder.
#   packaged_service.sh PACKAGE_DIR TEST_SCRIPT [ARGS...]
# runs /usr/bin/python3 TEST_SCRIPT MORVALINED POLICY ARGS..., as the service tests take them.
set -euo pipefail
dir="$1" script="$2"
shift 2
debs=("$dir"/morvaline_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "packaged_service.sh: no single morvaline_*.deb in $dir" >&2
  exit 1
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "${debs[0]}" "$root"
/usr/bin/python3 "$script" "$root/usr/sbin/morvalined" \
  "$root/usr/share/dbus-1/system.d/org.morvaline.Guard1.conf" "$@"
