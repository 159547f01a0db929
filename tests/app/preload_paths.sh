#!/usr/bin/env bash
# Starts copies of the trial program under the libfaketime preload the journeys use, from
# executable paths of many lengths (20 to 80 characters), and checks that every copy reaches
# its shutdown. A sanitizer runtime and libfaketime that wait on each other before main()
# showed up only for some lengths of the path.
#   preload_paths.sh TRIAL_EXECUTABLE
set -u
trial=$1
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
if [ -z "$lib" ]; then
  echo "preload_paths: libfaketime is needed (package faketime)" >&2
  exit 1
fi

base=$(mktemp -d /tmp/mvXXXXXX)  # 13 characters
trap 'rm -rf "$base"' EXIT
failed=0
count=0
for length in $(seq 20 3 80); do
  # The copy's path is exactly `length` characters long.
  room=$((length - ${#base} - 1))
  if [ "$room" -le 20 ]; then
    exe="$base/$(printf '%*s' "$room" '' | tr ' ' m)"
  else
    dir="$base/$(printf '%*s' $((room - 16)) '' | tr ' ' d)"
    mkdir -p "$dir"
    exe="$dir/morvaline-trial"
  fi
  [ ${#exe} -eq "$length" ] || { echo "preload_paths: built a path of ${#exe}, not $length" >&2; exit 1; }
  cp "$trial" "$exe"

  home="$base/home$length"
  mkdir -p "$home/config/morvaline-trial" "$home/run"
  chmod 700 "$home/run"
  printf '"PARENT"\r\n"02.00"\r\n"00.00"\r\n"23.59"\r\n"JA"\r\n"01.01.99"\r\n"0"\r\n"NEIN"\r\n' \
    >"$home/config/morvaline-trial/rivirev.txt"
  # Nobody acts: at fifty times the speed the 200 seconds pass in about four real ones. The
  # limit is generous for a slow build on a busy machine; a copy that hangs never gets there.
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
    LD_PRELOAD="$lib" FAKETIME="+0 x50" \
    timeout -k 5 60 "$exe" >"$home/out" 2>&1
  status=$?
  count=$((count + 1))
  if [ "$status" -ne 0 ] || ! grep -qx 'morvaline-trial: shutdown' "$home/out"; then
    echo "FAIL: path of $length characters: exit $status: $(head -c 400 "$home/out")"
    failed=$((failed + 1))
  else
    echo "ok: path of $length characters"
  fi
  rm -f "$exe"
done
echo "$((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
