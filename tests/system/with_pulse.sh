#!/usr/bin/env bash
# Runs a command beside a private PulseAudio server that plays into a null sink, with
# PULSE_SERVER pointing at it. Without pulseaudio the command runs alone.
set -u
tmp=$(mktemp -d)
chmod 700 "$tmp"
if command -v pulseaudio >/dev/null; then
  HOME=$tmp XDG_RUNTIME_DIR=$tmp setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes -L module-null-sink \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$tmp/native" >"$tmp/log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    PULSE_SERVER=unix:$tmp/native pactl info >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if PULSE_SERVER=unix:$tmp/native pactl info >/dev/null 2>&1; then
    export PULSE_SERVER=unix:$tmp/native
  else
    echo "with_pulse: pulseaudio did not start:" >&2
    cat "$tmp/log" >&2
  fi
fi
"$@"
status=$?
[ -n "${pid:-}" ] && { kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
rm -rf "$tmp"
exit "$status"
