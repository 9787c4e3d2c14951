#!/usr/bin/env bash
# Takes the README's pictures of the real window under Xvfb:
#   docs/window.png      right after the first tick (both knobs centred);
#   docs/window-log.png  with examples/flight.csv open, mapped and played
#                        for a few seconds, then paused (knobs off centre);
#   docs/window-radio.png  the same with examples/flight-radio.csv, a radio's
#                        comma-separated log, mapped to CH1(us) to CH4(us).
# It drives the program with xdotool as a user would: clicks, keys, typing.
# Installs what it needs (Xvfb, xdotool, ImageMagick) from Debian first.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/common.sh
. scripts/lib/kill_child.sh

ensure_packages "${RUN_PACKAGES[@]}" xvfb xauth xdotool imagemagick

build=build/screenshot
say "building $build (Release)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDAVRINEX_WITH_TESTS=OFF -DDAVRINEX_WITH_BENCH=OFF >/dev/null
cmake --build "$build" --target Davrinex -j "$(jobs)" >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill_child "$pid"
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own.
. scripts/lib/xvfb.sh
start_xvfb 1280x800x24 "$work/xvfb.log"
pids+=("$XVFB_PID")

# A fresh settings store, so that the pictures do not depend on earlier runs.
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
export LC_ALL=C.UTF-8

"$build/src/Davrinex" >"$work/davrinex.log" 2>&1 &
app=$!
pids+=($app)
window=$(xdotool search --sync --onlyvisible --name '^Davrinex V1\.0$' | head -n 1)
say "window $window"

# Clicks at a point of the window's client area.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}
# Keys to the window that has the focus.
keys() {
  xdotool key --delay 60 "$@"
  sleep 0.2
}

sleep 1.5  # the first tick draws the centred knobs
import -window "$window" docs/window.png
say "docs/window.png"

# Open: the file dialog takes the focus in its name field.
click 48 20
dialog=""
for _ in $(seq 50); do
  dialog=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" | tail -n 1 || true)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || { say "the file dialog did not open" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool mousemove --window "$dialog" 20 20
xdotool type --delay 15 "$PWD/examples/flight.csv"
keys Return
sleep 1

# The mapping: Roll, Nick, Yaw and Gas are entries 0 to 3 of each selector.
# A fresh store selects entry 0 everywhere; pick the others with Down.
click 112 154 && keys Down
click 112 178 && keys Down Down
click 112 202 && keys Down Down Down

# Drag the position slider's thumb about half way into the flight, play
# for a few seconds, pause.
xdotool mousemove --window "$window" 15 248 mousedown 1
sleep 0.2
xdotool mousemove --window "$window" 200 248
sleep 0.2
xdotool mousemove --window "$window" 420 248 mouseup 1
sleep 0.3
click 48 52
sleep 4
click 48 52
sleep 0.5
import -window "$window" docs/window-log.png
say "docs/window-log.png"

# The radio's log. The selectors first take the mapping just saved (entries
# 0 to 3); CH1(us) to CH4(us) are entries 24 to 27, and the radio's channel
# order puts roll, nick, gas and yaw on channels 1 to 4.
click 48 20
dialog=""
for _ in $(seq 50); do
  dialog=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" | tail -n 1 || true)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || { say "the file dialog did not open" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool mousemove --window "$dialog" 20 20
xdotool type --delay 15 "$PWD/examples/flight-radio.csv"
keys Return
sleep 1
downs() {
  local n=$1 _
  for _ in $(seq "$n"); do
    printf 'Down '
  done
}
# shellcheck disable=SC2046
{
  click 112 130 && keys $(downs 24)
  click 112 154 && keys $(downs 24)
  click 112 178 && keys $(downs 25)
  click 112 202 && keys $(downs 23)
}
xdotool mousemove --window "$window" 15 248 mousedown 1
sleep 0.2
xdotool mousemove --window "$window" 200 248
sleep 0.2
xdotool mousemove --window "$window" 420 248 mouseup 1
sleep 0.3
click 48 52
sleep 4
click 48 52
sleep 0.5
import -window "$window" docs/window-radio.png
say "docs/window-radio.png"
