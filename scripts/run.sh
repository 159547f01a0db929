#!/usr/bin/env bash
# Installs what is missing, builds, and starts the guard.
#   scripts/run.sh          the trial guard: it only prints what it would do to the machine
#   scripts/run.sh --real   the real guard: it WILL power this computer off
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
if [ "${1:-}" = "--real" ]; then
  exec build/morvaline
fi
exec build/morvaline-trial
