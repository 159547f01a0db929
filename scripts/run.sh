#!/usr/bin/env bash
# Installs what is missing, builds, and starts the guard.
#   scripts/run.sh          the trial guard: it only prints what it would do to the machine
#   scripts/run.sh --real   the real guard: it WILL power this computer off
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
program=morvaline-trial
[ "${1:-}" = "--real" ] && program=morvaline
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only the program it starts: the tests and the benchmark are built by the test command.
cmake --build build --target "$program"
exec "build/$program"
