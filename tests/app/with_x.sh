#!/usr/bin/env bash
# Runs a command in a private X server with a window manager (openbox). The server picks a
# free display itself (-displayfd); both are ended when the command ends.
set -u
tmp=$(mktemp -d)
xpid=""
wmpid=""
stop() {
  kill $wmpid $xpid 2>/dev/null
  wait $wmpid $xpid 2>/dev/null
  xpid=""
  wmpid=""
}

# Starts the server and the window manager; fails with what went wrong in $tmp/why.
start() {
  rm -f "$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 600); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$tmp/display" ]; then
    echo "Xvfb did not start" >"$tmp/why"
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$tmp/display")"
  openbox --sm-disable >/dev/null 2>"$tmp/openbox.log" &
  wmpid=$!
  # The window manager is up once it has announced itself on the root window.
  for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      return 0
    fi
    kill -0 "$wmpid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the window manager did not start: $(cat "$tmp/openbox.log")" >"$tmp/why"
  return 1
}

# On a busy machine the pair may fail to come up: a fresh one, up to three times.
for attempt in 1 2 3; do
  if start; then
    break
  fi
  stop
  if [ "$attempt" -eq 3 ]; then
    echo "with_x: $(cat "$tmp/why")" >&2
    rm -rf "$tmp"
    exit 1
  fi
done
"$@"
status=$?
stop
rm -rf "$tmp"
exit "$status"
