#!/usr/bin/env bash
# Runs a command in a private X server with a window manager (openbox). The server picks a
# free display itself (-displayfd); both are ended when the command ends.
set -u
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xpid=$!
stop() {
  kill "${wmpid:-}" "$xpid" 2>/dev/null
  wait ${wmpid:-} "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
for _ in $(seq 600); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  echo "with_x: Xvfb did not start" >&2
  stop
  exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"
openbox --sm-disable >/dev/null 2>&1 &
wmpid=$!
# The window manager is up once it has announced itself on the root window.
up=0
for _ in $(seq 600); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    up=1
    break
  fi
  if ! kill -0 "$wmpid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ "$up" -ne 1 ]; then
  echo "with_x: the window manager did not start" >&2
  stop
  exit 1
fi
"$@"
status=$?
stop
exit "$status"
