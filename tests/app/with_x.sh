#!/usr/bin/env bash
# Runs a command in a private X server with a window manager (openbox). The server picks a
# free display itself (-displayfd); both are ended when the command ends.
set -u
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  echo "with_x: Xvfb did not start" >&2
  kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; rm -rf "$tmp"
  exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"
openbox --sm-disable >/dev/null 2>&1 &
wmpid=$!
sleep 0.5
"$@"
status=$?
kill "$wmpid" "$xpid" 2>/dev/null
wait "$wmpid" "$xpid" 2>/dev/null
rm -rf "$tmp"
exit "$status"
