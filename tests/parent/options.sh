#!/bin/sh
# morvaline-parent's options are answered without a display, and the window never runs as root.
#   options.sh MORVALINE_PARENT
set -u
prog=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail=0
out=$("$prog" --help 2>&1)
rc=$?
if [ $rc -ne 0 ] || ! printf '%s\n' "$out" | grep -q '^usage: morvaline-parent'; then
  echo "--help: exit $rc: $out"
  fail=1
fi
if [ "$(id -u)" -eq 0 ]; then
  for args in "" "--watch" "--tab week"; do
    # shellcheck disable=SC2086
    out=$("$prog" $args 2>&1)
    rc=$?
    if [ $rc -ne 1 ] || ! printf '%s\n' "$out" | grep -q "not as root"; then
      echo "as root, '$args': exit $rc: $out"
      fail=1
    fi
  done
else
  out=$("$prog" --tab nowhere 2>&1)
  rc=$?
  if [ $rc -ne 2 ]; then
    echo "--tab nowhere: exit $rc: $out"
    fail=1
  fi
fi
exit $fail
