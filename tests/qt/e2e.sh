#!/usr/bin/env bash
# End-to-end test of the real Linux program on a virtual X display of its
# own, without a window manager, driven with xdotool as a user would: its
# window names the desktop entry's window class and asks for a frame that
# maximizes but does not resize; enlarged as a maximize does, it keeps every
# control in place; closed, it ends with status 0; a log opened through the
# file dialog plays, and closing the window while it plays ends the program
# at once, with status 0.
#
#   tests/qt/e2e.sh DAVRINEX CLOSE_WINDOW LOG
#
# CLOSE_WINDOW is tests/qt/close_window.cpp (the close box's message); LOG a
# log whose knobs leave their homes within a minute of playing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$1
close_window=$2
log=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/davrinex-e2e.XXXXXX")

. "$root/scripts/lib/e2e.sh"
# The screens stay after a failure.
e2e_finish() { [ "$1" -ne 0 ] || rm -rf "$work"; }

. "$root/scripts/lib/xvfb.sh"
start_xvfb 1280x1024x24 "$work/xvfb.log"
pids+=("$XVFB_PID")
# The program's own settings and a real X window, whatever the caller set.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

window_of() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }
window_there() { [ -n "$(window_of 'Davrinex V1\.0')" ]; }
dialog_there() { [ -n "$(window_of Open)" ]; }
dialog_gone() { ! dialog_there; }
running() { kill -0 "$app" 2>/dev/null; }
ended() { ! running; }

start() {
  "$program" >"$work/program.log" 2>&1 &
  app=$!
  pids+=("$app")
  wait_for 30 window_there || fail "no window 'Davrinex V1.0'"
  window=$(window_of 'Davrinex V1\.0')
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
}
# Closes the window with the close box's message; the program must end at
# once with status 0.
close_and_expect_status_0() {
  "$close_window" 'Davrinex V1.0' || fail "could not close the window"
  wait_for 10 ended || fail "the program did not end when its window was closed"
  local status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
}
click() {
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep 0.3
}
shot=0
screen() {
  shot=$((shot + 1))
  last="$work/screen-$shot.png"
  /usr/bin/import -window root "$last"
}
pixel() { /usr/bin/convert "$last" -format "%[hex:p{$1,$2}]" info:; }
# The knob centres lie at picture pixels (121, 105) and (522, 105) of the
# view at (220, 12); at home they are black.
knobs_centred() {
  screen
  [ "$(pixel $((X + 341)) $((Y + 117)))" = 000000 ] && [ "$(pixel $((X + 742)) $((Y + 117)))" = 000000 ]
}
knobs_moved() {
  screen
  [ "$(pixel $((X + 341)) $((Y + 117)))" != 000000 ] || [ "$(pixel $((X + 742)) $((Y + 117)))" != 000000 ]
}

say "starting $program"
start
# Docks that name a program by its desktop entry find it by the window class.
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
wm_class=$(sed -n 's/^StartupWMClass=//p' "$root/assets/davrinex.desktop")
[ -n "$class" ] && [ "$class" = "$wm_class" ] || fail "window class '$class', the desktop entry's '$wm_class'"
say "window class $class, as the desktop entry says"
# Motif hints: functions move, minimize, maximize, close (no resize);
# decorations border, title, menu, minimize, maximize (no resize handles).
hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.* = //')
[ "$hints" = "0x3, 0x3c, 0x7a, 0x0, 0x0" ] || fail "Motif hints '$hints'"
size_hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q 'program specified minimum size: 871 by 265' <<<"$size_hints" || fail "no minimum size: $size_hints"
! grep -q 'maximum size' <<<"$size_hints" || fail "a maximum size: $size_hints"
say "the frame maximizes but does not resize"
wait_for 30 knobs_centred || fail "the first tick did not draw the centred knobs"
# Enlarged to the screen as a maximize does: everything stays at the top
# left and the added area shows the window's colour.
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 1024
X=0 Y=0
sleep 1
knobs_centred || fail "the stick view moved when the window was enlarged"
[ "$(pixel 1100 600)" = "$(pixel 3 240)" ] || fail "the added area does not show the window's colour"
say "enlarged to the screen: the controls stayed in place"
close_and_expect_status_0
say "closed: exit status 0"

start
click 48 20 # Open
wait_for 30 dialog_there || fail "no file dialog"
dialog=$(window_of Open)
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --delay 10 "$log"
# The completion list may take the first Enter.
for _ in $(seq 20); do
  dialog_there || break
  xdotool key Return
  sleep 0.5
done
wait_for 10 dialog_gone || fail "the file dialog stayed open"
say "opened $(basename "$log") through the file dialog"
sleep 0.5
click 48 52 # Play
wait_for 60 knobs_moved || fail "the knobs did not move while playing"
say "playing: the knobs left their homes"
close_and_expect_status_0
say "closed while playing: the program ended at once, exit status 0"
