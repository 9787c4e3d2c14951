#!/usr/bin/env bash
# The real program's frame under one real window manager, on a virtual X
# display of its own, as a user meets it: the window manager offers
# maximize and honours it (asked as a pager or a title bar button asks,
# with a _NET_WM_STATE message), the controls stay at the top left of the
# maximized window and the added area shows the window's colour, and a
# restore gives the layout's size back. The frame is resizable
# (_NET_WM_ACTION_RESIZE, and its corner dragged outward enlarges it)
# exactly when RESIZABLE says so, and dragged inward it never gets smaller
# than the layout.
#
#   tests/qt/window_manager_e2e.sh WM RESIZABLE DAVRINEX
#
# WM is one of openbox, xfwm4, marco, metacity, fluxbox, mutter; RESIZABLE
# yes or no.
set -euo pipefail
wm=$1
resizable=$2
program=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/davrinex-wm-$wm.XXXXXX")
# The layout's client size (Unit1).
layout_width=871
layout_height=265

say() { printf '  %s: %s\n' "$wm" "$*"; }
fail() {
  printf '  %s: FAILED: %s (files in %s)\n' "$wm" "$*" "$work" >&2
  exit 1
}

command -v "$wm" >/dev/null || fail "$wm is not installed (scripts/lib/common.sh installs it)"
command -v wmctrl >/dev/null || fail "wmctrl is not installed"

pids=()
# The program and the display go first; the window manager ends with its
# display (and under dbus-run-session, its bus with it, whose services
# may still write their settings into the folder for a moment).
cleanup() {
  local status=$? pid _
  set +e
  for pid in "${pids[@]}"; do
    kill_child "$pid"
    wait "$pid" 2>/dev/null
  done
  if [ -n "${wm_pid:-}" ]; then
    for _ in $(seq 50); do
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill_child "$wm_pid"
    wait "$wm_pid" 2>/dev/null
  fi
  if [ "$status" -eq 0 ]; then
    for _ in $(seq 50); do
      rm -rf "$work" 2>/dev/null && break
      sleep 0.1
    done
  fi
  exit "$status"
}
trap cleanup EXIT

wait_step=0.1
. "$(dirname "$0")/../../scripts/lib/wait_for.sh"
. "$(dirname "$0")/../../scripts/lib/kill_child.sh"

# A display of our own, its number found and its server started under the
# machine-wide lock that every test display takes, so that the tests
# running at once never share one nor probe one another's; the server
# answers before the window manager is started on it.
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
start_display() {
  start_xvfb 1280x1024x24 "$work/xvfb.log" || fail "Xvfb did not start"
  pids+=("$XVFB_PID")
  echo "${DISPLAY#:}" >>"$work/display"
}
start_display
# The window manager's and the program's files stay in here, whatever the
# caller set.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb GSETTINGS_BACKEND=memory
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

case $wm in
  openbox) command=(openbox --sm-disable) ;;
  xfwm4) command=(dbus-run-session -- xfwm4 --compositor=off --sm-client-disable) ;;
  marco) command=(marco --no-composite --sm-disable) ;;
  metacity) command=(metacity --no-composite --sm-disable) ;;
  fluxbox) command=(fluxbox) ;;
  mutter) command=(mutter --x11 --sm-disable) ;;
  *) fail "no such window manager in this test" ;;
esac
wm_running() { wmctrl -m >/dev/null 2>&1; }
display_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }
"${command[@]}" >"$work/wm.log" 2>&1 &
wm_pid=$!
if ! wait_for 30 wm_running && ! display_answers; then
  # Among many tests at once a display has been seen to answer and then be
  # gone a moment later, its server's socket with it (the cause is not
  # found): the window manager then cannot open it. Once more on a new
  # display; a window manager that fails on a display that answers fails
  # the test.
  say "the display $DISPLAY went away before the window manager opened it: once more on another"
  kill_child "$wm_pid"
  wait "$wm_pid" 2>/dev/null || true
  start_display
  "${command[@]}" >>"$work/wm.log" 2>&1 &
  wm_pid=$!
  wait_for 30 wm_running || fail "the window manager did not start"
fi
wm_running || fail "the window manager did not start"
say "running: $(wmctrl -m | sed -n 's/^Name: //p')"

"$program" >"$work/program.log" 2>&1 &
pids=("$!" "${pids[@]}")
window_of() { xdotool search --name '^Davrinex V1\.0$' 2>/dev/null | head -1; }
allowed_actions() { xprop -id "$window" _NET_WM_ALLOWED_ACTIONS 2>/dev/null; }
managed() {
  window=$(window_of)
  [ -n "$window" ] && [[ $(allowed_actions) == *_NET_WM_ACTION_* ]]
}
wait_for 30 managed || fail "no window 'Davrinex V1.0' that the window manager manages"

# The client area's place and size on the screen.
client() {
  eval "$(xwininfo -id "$window" | sed -n \
    -e 's/^ *Absolute upper-left X: *\(-*[0-9]*\)$/X=\1/p' \
    -e 's/^ *Absolute upper-left Y: *\(-*[0-9]*\)$/Y=\1/p' \
    -e 's/^ *Width: *\([0-9]*\)$/W=\1/p' -e 's/^ *Height: *\([0-9]*\)$/H=\1/p')"
}
at_layout_size() {
  client
  [ "$W" -eq $layout_width ] && [ "$H" -eq $layout_height ]
}
larger() { client && [ "$W" -gt $layout_width ] && [ "$H" -gt $layout_height ]; }
state() { xprop -id "$window" _NET_WM_STATE; }
maximized() {
  local now
  now=$(state)
  [[ $now == *_NET_WM_STATE_MAXIMIZED_HORZ* && $now == *_NET_WM_STATE_MAXIMIZED_VERT* ]]
}
restored() { [[ $(state) != *_NET_WM_STATE_MAXIMIZED* ]] && at_layout_size; }
# The client area's picture, taken from the window itself: a compositing
# window manager leaves the root window's picture stale.
screen() {
  last="$work/window.png"
  /usr/bin/import -window "$window" "$last"
}
pixel() { /usr/bin/convert "$last" -format "%[hex:p{$1,$2}]" info:; }
# The knob centres lie at picture pixels (121, 105) and (522, 105) of the
# view at (220, 12); at home they are black.
knobs_at_top_left() {
  screen
  [ "$(pixel 341 117)" = 000000 ] && [ "$(pixel 742 117)" = 000000 ]
}

actions=$(allowed_actions)
[[ $actions == *_NET_WM_ACTION_MAXIMIZE_HORZ* && $actions == *_NET_WM_ACTION_MAXIMIZE_VERT* ]] ||
  fail "maximize not offered ($actions)"
offered=no
[[ $actions != *_NET_WM_ACTION_RESIZE* ]] || offered=yes
[ "$offered" = "$resizable" ] || fail "resizable: $offered, expected $resizable ($actions)"
say "maximize offered; resizable: $offered"

wait_for 10 at_layout_size || fail "client size ${W}x$H, the layout's ${layout_width}x$layout_height"
wait_for 30 knobs_at_top_left || fail "the first tick did not draw the centred knobs"
# The frame's bottom right corner dragged with the mouse, as a user resizes:
# first outward, then inward past the layout's size.
frame_corner() {
  local extents
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r _ right _ bottom <<<"$extents"
  client
  # Just inside the frame's corner, or just outside a frame without borders
  # (whose window manager resizes from beyond its edge).
  corner_x=$((X + W + right - 1)) corner_y=$((Y + H + bottom - 1))
  [ "$right" -gt 0 ] || corner_x=$((X + W + 2))
  [ "$bottom" -gt 0 ] || corner_y=$((Y + H + 2))
}
drag_corner_by() {
  frame_corner
  xdotool mousemove "$corner_x" "$corner_y" sleep 0.3 mousedown 1 sleep 0.3 \
    mousemove $((corner_x + $1 / 2)) $((corner_y + $2 / 2)) sleep 0.3 \
    mousemove $((corner_x + $1)) $((corner_y + $2)) sleep 0.3 mouseup 1 sleep 0.5
}
# Dragged outward, a resizable frame grows, and dragged inward past the
# layout it stops at the layout's size. A fixed one stays as it is, which
# the restore below shows: the window manager takes the drag before the
# maximize that follows it.
drag_corner_by 100 80
if [ "$resizable" = yes ]; then
  wait_for 10 larger || fail "dragged outward, the client stayed ${W}x$H"
  say "corner dragged outward: ${W}x$H"
  drag_corner_by -300 -150
  wait_for 10 at_layout_size || fail "dragged inward, the client became ${W}x$H"
  say "corner dragged inward: kept at ${layout_width}x$layout_height"
fi

wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
wait_for 10 maximized || fail "maximize not honoured: $(state)"
wait_for 10 larger || fail "maximized, but the client is ${W}x$H"
# Once the program has drawn the larger window: the knobs where they were,
# and the added area in the window's colour.
drawn_maximized() { knobs_at_top_left && [ "$(pixel $((W - 20)) $((H - 20)))" = "$(pixel 3 240)" ]; }
wait_for 10 drawn_maximized ||
  fail "maximized, the stick view left the top left or the added area is not the window's colour"
say "maximized to ${W}x$H: the controls stayed at the top left"

wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
wait_for 10 restored || fail "restored to ${W}x$H: $(state)"
say "restored: back at ${layout_width}x$layout_height"
