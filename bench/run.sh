#!/usr/bin/env bash
# Builds in release mode and prints the benchmark table (about three minutes). The guard runs
# as morvaline-trial, beside a bare Qt window, in a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release --target morvaline-trial morvaline morvalined morvaline-parent \
  bench_barewindow bench_core bench_run
# The parent's window never runs as root: as root, it runs as the user games (present on every
# Debian system), from a copy that user can read whatever this folder's mode.
parent=$PWD/build-release/morvaline-parent
if [ "$(id -u)" -eq 0 ]; then
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  chmod 755 "$copy"
  cp "$parent" "$copy/"
  parent="setpriv --reuid=games --regid=games --clear-groups $copy/morvaline-parent"
fi
dbus-run-session -- tests/app/with_x.sh build-release/bench/bench_run \
  build-release/morvaline-trial build-release/bench/bench_barewindow build-release/bench/bench_core \
  "$parent"
# The guard service with the window as its client (it runs as root, as in its tests).
if [ "$(id -u)" -eq 0 ]; then
  /usr/bin/python3 bench/service_bench.py build-release/morvalined build-release/morvaline \
    build-release/bench/bench_barewindow 60
else
  echo "the guard service: run as root to measure it"
fi
