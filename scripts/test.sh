#!/usr/bin/env bash
# Installs what is missing, builds once with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, with the libFuzzer targets) in build-asan/, and runs the tests two at a time.
#   scripts/test.sh          every tier but the package's: unit, platform, ui, sim, service, e2e,
#                            install, fuzz
#   scripts/test.sh --full   what CI runs: the same, and beside it, started first, the Release
#                            package build with the package and system tiers (in build-package/)
# It ends with the ten slowest tests and one line of how many passed and failed.
set -euo pipefail
cd "$(dirname "$0")/.."

full=0
case "${1:-}" in
  "") ;;
  --full) full=1 ;;
  *)
    echo "usage: scripts/test.sh [--full]" >&2
    exit 2
    ;;
esac

scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
began=$SECONDS

# The package tier runs as a process group of its own, so that a failure or an interrupt here
# ends it whole, the booted machine with it.
tier_pid=""
stop_tier() {
  if [ -n "$tier_pid" ]; then
    kill -TERM -- "-$tier_pid" 2>/dev/null || true
    wait "$tier_pid" 2>/dev/null || true
    tier_pid=""
  fi
}
trap stop_tier EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ $full -eq 1 ]; then
  # The booted test is most of this tier and mostly waits on the guest's deadlines: started
  # before the sanitizer build, it overlaps everything else.
  cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  echo "The package and system tiers run beside the rest: build-package/tiers.log"
  setsid ctest --test-dir build-package -L '^(package|system)$' -j2 --output-on-failure \
    --no-tests=error --timeout 900 >build-package/tiers.log 2>&1 &
  tier_pid=$!
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMORVALINE_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-asan
echo "Built in $((SECONDS - began)) s."

status=0
ctest --test-dir build-asan -LE '^(package|system)$' -j2 --output-on-failure --no-tests=error \
  --timeout 900 | tee build-asan/tiers.log || status=1
logs=(build-asan/tiers.log)

if [ $full -eq 1 ]; then
  echo
  echo "The package and system tiers (build-package/tiers.log):"
  wait "$tier_pid" || status=1
  tier_pid=""
  cat build-package/tiers.log
  logs+=(build-package/tiers.log)
fi

echo
echo "The ten slowest tests (seconds, from ctest's cost data):"
for dir in build-asan build-package; do
  [ "$dir" = build-package ] && [ $full -eq 0 ] && continue
  costs="$dir/Testing/Temporary/CTestCostData.txt"
  [ -f "$costs" ] && sed '/^---$/,$d' "$costs"
done | sort -k3 -g -r | head -n 10 | awk '{ printf "  %8.1f  %s\n", $3, $1 }'

# ctest's own summary line of each run: "N% tests passed, F tests failed out of T".
read -r passed failed < <(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' \
  "${logs[@]}" | awk '{ f += $1; t += $2 } END { print t - f, f }')
echo "Done in $((SECONDS - began)) s."
echo "tests: ${passed:-0} passed, ${failed:-0} failed"
if [ "${passed:-0}" -eq 0 ] || [ "${failed:-0}" -ne 0 ]; then
  status=1
fi
exit $status
