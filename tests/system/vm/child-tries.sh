#!/bin/sh
# The child, from its own graphical session (an autostart entry of its own): reads the guard's
# window caption; in openbox it then takes a lock that would block a power-off, suspends the
# computer, and logs out to be logged in again. Each step goes to the journal, where the test outside reads it.
say() { logger --tag child-tries -- "$*"; }

if [ -e /tmp/child-tries-once ]; then n=2; else n=1; : >/tmp/child-tries-once; fi
say "session $n: $XDG_SESSION_ID"

# The parent's boot: the child presses "Старт" and reads the time left in the remaining-time
# window's caption, and asks the parents for more time.
if [ -e /var/tmp/morvaline-child-plays ]; then
  w=
  for i in $(seq 180); do
    w=$(xdotool search --name 'До выключения' 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 1
  done
  # The button's middle, where the window's own layout has it (twips of its 9375 x 6360); again
  # while no play starts (a window shown before GNOME's shell manages it takes no click).
  for try in $(seq 12); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    xdotool windowactivate "$w" 2>/dev/null
    xdotool mousemove --window "$w" $((WIDTH * 7867 / 9375)) $((HEIGHT * 990 / 6360)) click 1
    say "pressed start in $w (${WIDTH}x${HEIGHT})"
    sleep 5
    xdotool search --name '^ещё ' >/dev/null 2>&1 && break
  done
  for i in $(seq 240); do
    title=$(xdotool search --name '^ещё ' getwindowname %@ 2>/dev/null | head -n 1)
    [ -n "$title" ] && say "playing $i: $title"
    [ "$i" = 3 ] && say "asked: $(busctl --system call org.morvaline.Guard1 /org/morvaline/Guard1 org.morvaline.Guard1 AskForTime i 30 2>&1)"
    sleep 3
  done
  exit 0
fi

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
