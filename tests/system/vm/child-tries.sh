#!/bin/sh
# The child, from its own graphical session (an autostart entry of its own): reads the guard's
# window caption; in openbox it then takes a lock that would block a power-off, suspends the
# computer, and logs out to be logged in again. Each step goes to the journal, where the test outside reads it.
say() { logger --tag child-tries -- "$*"; }

if [ -e /tmp/child-tries-once ]; then n=2; else n=1; : >/tmp/child-tries-once; fi
say "session $n: $XDG_SESSION_ID"

title=
for i in $(seq 180); do
  title=$(xdotool search --name 'Morvaline' getwindowname %@ 2>/dev/null | grep 'До выключения' | head -n 1)
  [ -n "$title" ] && break
  sleep 1
done
say "caption $n: $title"
# GNOME starts this outside the login session: there the caption is all the test asks.
[ "$n" = 2 ] || [ "${XDG_CURRENT_DESKTOP#*GNOME}" != "$XDG_CURRENT_DESKTOP" ] && exit 0

systemd-inhibit --what=shutdown --mode=block --who=child --why=playing sleep infinity &
sleep 3
say "block locks: $(systemd-inhibit --list --no-legend --no-pager 2>&1 | grep -c 'child.*shutdown.*block')"
out=$(systemctl suspend 2>&1)
say "suspend asked: $? $out"
# Awake time only: the machine stays asleep until the test wakes it.
sleep 20
say "logging out"
loginctl terminate-session "$XDG_SESSION_ID"
