#!/usr/bin/env bash
# Builds the Debian package from this source tree, installing its build dependencies when any is
# missing (apt, with sudo when not root).
#   scripts/package.sh [OUTDIR]     the .deb goes to OUTDIR (default: dist/)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=$(realpath -m "${1:-dist}")

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! command -v dpkg-checkbuilddeps >/dev/null || ! dpkg-checkbuilddeps 2>/dev/null; then
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends dpkg-dev
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -q ./
fi

# dpkg-buildpackage writes beside the source folder and builds inside it: work on a copy of the
# tracked files, so build folders and the files around this checkout stay out of it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/morvaline"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    tar -C "$src" --null -T - -cf - | tar -C "$work/morvaline" -xf -
else
  tar -C "$src" --exclude='./build*' --exclude=./dist -cf - . | tar -C "$work/morvaline" -xf -
fi
(cd "$work/morvaline" && dpkg-buildpackage -us -uc -b)

mkdir -p "$out"
rm -f "$out"/morvaline_*.deb "$out"/morvaline-dbgsym_*.deb "$out"/morvaline-parent_*.deb \
  "$out"/morvaline-parent-dbgsym_*.deb
cp "$work"/*.deb "$out"/
ls "$out"/*.deb
