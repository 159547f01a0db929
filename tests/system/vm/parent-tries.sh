#!/bin/sh
# The parent, in their own graphical session (openbox; an autostart entry of their own) on the
# booted test's last boot: polkit's graphical agent (lxpolkit) and a notification daemon (dunst)
# as a desktop has them, the watcher of requests, and the parent's window driven from the
# keyboard: the child guarded on the Охрана tab, the child's request allowed on Сегодня, a day
# of the week set on Неделя, and the four weeks of the record opened on Журнал.
# Every password dialog of the agent is answered with the parent's login password, as the
# parent would type it. Each step goes to the journal, where the test outside reads it.
flag=/var/tmp/morvaline-parent-window
[ -r "$flag" ] || exit 0
password=$(cat "$flag")
say() { logger --tag parent-tries -- "$*"; }
say "session: $XDG_SESSION_ID $XDG_SESSION_TYPE"

lxpolkit >/dev/null 2>&1 &
dunst >/dev/null 2>&1 &
# What reaches the desktop's notifications: the watcher's notice of a request.
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" 2>/dev/null |
  while read -r line; do
    case "$line" in *просит*) say "notice: $line" ;; esac
  done &
morvaline-parent --watch &
say "watching"

# The agent's dialogs, each answered once it shows; how many so far is in $typed.
typed=/tmp/parent-tries-typed
echo 0 >"$typed"
(
  n=0
  while :; do
    d=$(xdotool search --onlyvisible --class lxpolkit 2>/dev/null | head -n 1)
    if [ -n "$d" ]; then
      n=$((n + 1))
      xdotool windowactivate --sync "$d"
      xdotool type --delay 40 "$password"
      xdotool key Return
      while xdotool search --onlyvisible --class lxpolkit >/dev/null 2>&1; do sleep 0.3; done
      echo "$n" >"$typed"
      say "password typed $n"
    fi
    sleep 0.3
  done
) &

# Waits until the agent's next dialog was answered.
answered() {
  before=$1
  for i in $(seq 600); do
    [ "$(cat "$typed")" -gt "$before" ] && return 0
    sleep 0.5
  done
  say "no password dialog after $before"
}

# The window, at a tab, once it is shown and has looked at the children (the look asks for the
# password; polkit keeps it for the window a few minutes).
open_at() {
  n=$(cat "$typed")
  morvaline-parent --tab "$1" &
  pid=$!
  w=
  for i in $(seq 120); do
    w=$(xdotool search --onlyvisible --pid "$pid" --name 'Morvaline' 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.5
  done
  answered "$n"
  say "window $1: $w"
}

open_at guard
xdotool windowactivate --sync "$w"
# The first box of the tab has the focus: the user, the password twice, past the take-over.
n=$(cat "$typed")
xdotool key ctrl+a
xdotool type --delay 40 child
xdotool key Tab
xdotool type --delay 40 MAMA7
xdotool key Tab
xdotool type --delay 40 MAMA7
xdotool key Tab Tab space
say "guard asked"
answered "$n"
for i in $(seq 240); do
  [ -e /var/tmp/morvaline-guarded ] && break
  sleep 0.5
done
kill "$pid"

open_at today
# The request shows in the window's title; the table has the focus, the answer is next.
for i in $(seq 600); do
  xdotool search --name 'просьб: 1' >/dev/null 2>&1 && break
  sleep 0.5
done
say "request in the window"
n=$(cat "$typed")
xdotool windowactivate --sync "$w"
xdotool key Tab space
say "allowed"
answered "$n"
kill "$pid"

# Monday a day of its own: an hour, from 15.00 to 17.00. The focus goes through Monday's other
# six boxes and past the other days' six switches (their boxes are off) to "Запомнить неделю".
open_at week
# The child's week fills the boxes a moment after the look: typing waits for it.
sleep 2
n=$(cat "$typed")
xdotool windowactivate --sync "$w"
xdotool key space Tab
xdotool type --delay 40 01.00
xdotool key Tab
xdotool type --delay 40 15.00
xdotool key Tab
xdotool type --delay 40 17.00
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
say "week sent"
answered "$n"
kill "$pid"

open_at record
# A moment for the record's reply and the chart's drawing, for the test's screenshot.
sleep 2
say "record shown"
