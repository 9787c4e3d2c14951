#!/usr/bin/env bash
# End-to-end test of the real Davrinex.exe under Wine inside Xvfb, driven
# with xdotool as a user would: start it, see the centred knobs after the
# first tick, open examples/flight.csv through the common file dialog, map
# the columns and reverse roll with mouse and keys, check the eight values
# in the registry, play, pause, stop, and close it with its close box. The
# captions are read back from the running window as UTF-16.
#
#   [DAVRINEX_E2E_LOCALE=pl_PL|en_US] tests/win32/e2e.sh BUILD_DIR [SCREENSHOT.png]
#
# The regional settings are Polish (code page 1250, the captions' own) unless
# DAVRINEX_E2E_LOCALE names another locale, such as en_US (code page 1252);
# the captions must read right in both.
# BUILD_DIR holds Davrinex.exe and the Wine prefix (see cmake/mingw-i686.cmake);
# the optional screenshot is the window with the log open, paused.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
screenshot=${2:-}
exe="$build/Davrinex.exe"
work="$build/e2e"
rm -rf "$work"
mkdir -p "$work"

export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
. "$root/scripts/lib/e2e.sh"
# After a failure, nothing of this run may linger in the prefix.
e2e_finish() { [ "$1" -eq 0 ] || wineserver -k 2>/dev/null || true; }

# A display of our own.
. "$root/scripts/lib/xvfb.sh"
start_xvfb 1280x1024x24 "$work/xvfb.log"
pids+=("$XVFB_PID")

# The regional settings, where the system has the locale sources: Polish
# has the captions' code page and a decimal comma, English code page 1252.
locale_name=${DAVRINEX_E2E_LOCALE:-pl_PL}
mkdir -p "$work/locale"
regional=()
if localedef -i "$locale_name" -f UTF-8 "$work/locale/$locale_name.UTF-8" >/dev/null 2>&1; then
  regional=(LOCPATH="$work/locale" LC_ALL="$locale_name.UTF-8")
  say "running with the regional settings $locale_name"
fi

# The window's font, "MS Sans Serif", and the caption buttons' Marlett from
# Wine's own fonts, where this Wine does not find them by itself.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for font in sserife.fon sserifee.fon marlett.ttf; do
  [ -e "$fonts/$font" ] || [ ! -e "/usr/share/wine/fonts/$font" ] || cp "/usr/share/wine/fonts/$font" "$fonts/"
done
# Wine draws the window frame itself: there is no window manager here.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
# A first run: no saved mapping.
wine reg delete 'HKLM\SOFTWARE\Orv\Davrinex' /f >/dev/null 2>&1 || true

# Screen positions, in the client area of the window once it is up.
client_x=0
client_y=0
at() { echo $((client_x + $1)) $((client_y + $2)); }
# The window's frame as Wine draws it: the X window holds the frame and the
# 871 x 265 client area, with borders of equal width at left, right and
# bottom and the caption bar above.
find_client() {
  local id x y width height border X Y WIDTH HEIGHT
  id=$(xdotool search --name '^Davrinex V1\.0$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  x=$X y=$Y width=$WIDTH height=$HEIGHT
  border=$(((width - 871) / 2))
  client_x=$((x + border))
  client_y=$((y + height - 265 - border))
  outer="${width}x${height}+$x+$y"
  close_x=$((x + width - border - 11))
  close_y=$((y + (height - 265 - border) / 2))
  # The knob centres: the view lies at (220, 12), the sticks' homes at
  # (121, 105) and (522, 105) of the picture.
  read -r left_x left_y < <(at $((220 + 121)) $((12 + 105)))
  read -r right_x right_y < <(at $((220 + 522)) $((12 + 105)))
}

shot=0
screen() {
  shot=$((shot + 1))
  last="$work/screen-$shot.png"
  /usr/bin/import -window root "$last"
}
pixel() { /usr/bin/convert "$last" -format "%[hex:p{$1,$2}]" info:; }
click() {
  # shellcheck disable=SC2046
  xdotool mousemove $(at "$1" "$2") click 1
  sleep 0.3
}
# Waits up to $1 seconds for the command to succeed.
wait_step=0.5
knobs_centred() {
  screen
  # The black centre and the silver ring of both knobs, at home.
  [ "$(pixel "$left_x" "$left_y")" = 000000 ] && [ "$(pixel "$right_x" "$right_y")" = 000000 ] &&
    [ "$(pixel $((left_x + 4)) "$left_y")" = C0C0C0 ] && [ "$(pixel $((right_x + 4)) "$right_y")" = C0C0C0 ]
}
knobs_moved() {
  screen
  [ "$(pixel "$left_x" "$left_y")" != 000000 ] || [ "$(pixel "$right_x" "$right_y")" != 000000 ]
}
window_there() { xdotool search --name '^Davrinex V1\.0$' >/dev/null 2>&1; }
# The window's texts as the system holds them (UTF-16), one per line:
# "caption", then "text" for each control and "entry" for each selector
# entry (tests/win32/caption_probe.cpp).
window_texts() { env "${regional[@]}" wine "$build/tests/win32/caption_probe.exe" 2>/dev/null | tr -d '\r'; }
expect_texts() {
  local texts line
  texts=$(window_texts)
  for line in "$@"; do
    grep -qxF "$line" <<<"$texts" || fail "the window shows no '$line'; it shows: $(tr '\n\t' '| ' <<<"$texts")"
  done
}
dialog_there() { xdotool search --name '^(Open|Otwórz)$' >/dev/null 2>&1; }
dialog_gone() { ! dialog_there; }

say "starting $exe"
(
  cd "$root"
  exec env "${regional[@]}" wine "$exe"
) >"$work/wine.log" 2>&1 &
program=$!
pids+=($program)

wait_for 60 window_there || fail "no window 'Davrinex V1.0'"
sleep 0.5
find_client
say "window at $outer, client area from ($client_x, $client_y)"
[ "$outer" = "877x290+225+321" ] || say "note: Wine framed the window differently than expected"
wait_for 30 knobs_centred || fail "the first tick did not draw the centred knobs"
say "window up; the first tick drew both knobs centred"
tab=$'\t'
expect_texts "caption${tab}Davrinex V1.0" "owner${tab}Davrinex" "text${tab}Drążki" "text${tab}Czas/Szybkość" "text${tab}Open" \
  "text${tab}ROLL" "text${tab}Revers"
say "the captions read Drążki and Czas/Szybkość; the task-bar window reads Davrinex"

click 48 20 # Open
wait_for 30 dialog_there || fail "no file dialog"
sleep 1
xdotool type --delay 20 "$(winepath -w "$root/examples/flight.csv")"
xdotool key Return
wait_for 30 dialog_gone || fail "the file dialog stayed open"
say "opened examples/flight.csv through the file dialog"

# The Open command is complete once the selectors show the first name:
# dark text inside the roll selector's field.
selectors_filled() {
  screen
  local x y
  read -r x y < <(at 68 124)
  [ "$(/usr/bin/convert "$last" -crop "60x12+$x+$y" -colorspace Gray -format '%[fx:minima<0.3]' info:)" = 1 ]
}
wait_for 30 selectors_filled || fail "the selectors were not filled"
expect_texts "entry${tab}Roll" "entry${tab}Nick" "entry${tab}Yaw" "entry${tab}Gas"

# Map nick, yaw and gas to their columns with the arrow keys in the
# selectors (each starts on the first name), then reverse roll.
click 104 154 # ComboBox2
xdotool key Down
sleep 0.3
click 104 178 # ComboBox3
xdotool key Down Down
sleep 0.3
click 104 202 # ComboBox4
xdotool key Down Down Down
sleep 0.3
click 179 132 # CheckBox1

expected='gas_pos=0x3 gas_rev=0x0 nick_pos=0x1 nick_rev=0x0 roll_pos=0x0 roll_rev=0x1 yaw_pos=0x2 yaw_rev=0x0'
registry() {
  wine reg query 'HKLM\SOFTWARE\Orv\Davrinex' 2>/dev/null | tr -d '\r' |
    awk '$2 == "REG_DWORD" { print $1 "=" $3 }' | sort | tr '\n' ' ' | sed 's/ $//'
}
registry_saved() { [ "$(registry)" = "$expected" ]; }
wait_for 20 registry_saved || fail "registry holds '$(registry)', expected '$expected'"
say "registry: $expected"

click 48 52 # Play
# The sticks leave their homes from record 61 on, 6.1 s into the log.
wait_for 60 knobs_moved || fail "the knobs did not move while playing"
sleep 2
click 48 52 # Pause
sleep 1
knobs_moved || fail "the knobs went home on Pause"
if [ -n "$screenshot" ]; then
  /usr/bin/convert "$last" -crop "$outer" +repage "$screenshot"
  say "screenshot of the paused window: $screenshot"
fi
say "played and paused: the knobs left their homes"

click 48 84 # Stop
wait_for 10 knobs_centred || fail "Stop did not bring the knobs back to record 0"
say "stopped: record 0, knobs centred"

# The close box at the right end of the caption bar.
xdotool mousemove "$close_x" "$close_y" click 1
(
  sleep 30
  kill_child "$program"
) &
watchdog=$!
status=0
wait "$program" || status=$?
kill_child "$watchdog"
[ "$status" -eq 0 ] || fail "exit status $status (143: it did not end)"
wineserver -w
say "closed; exit status 0"

# Started with a log as its argument, as Explorer starts it for a log opened
# with the program or dropped onto its icon: the log opens once the window
# shows, with the saved mapping applied, and a further argument is ignored.
# The same log accepted in the file dialog afterwards (the dialog starts from
# its full name) must leave the same selectors and times.
open_from_argument() {
  local c
  wine reg delete 'HKLM\SOFTWARE\Orv\Davrinex' /f >/dev/null 2>&1 || true
  # roll from Gas, nick from Yaw, yaw from Nick, gas from Roll; nick reversed.
  for c in roll:3:0 nick:2:1 yaw:1:0 gas:0:0; do
    IFS=: read -r name pos rev <<<"$c"
    wine reg add 'HKLM\SOFTWARE\Orv\Davrinex' /v "${name}_pos" /t REG_DWORD /d "$pos" /f >/dev/null 2>&1
    wine reg add 'HKLM\SOFTWARE\Orv\Davrinex' /v "${name}_rev" /t REG_DWORD /d "$rev" /f >/dev/null 2>&1
  done
  wineserver -w

  say "starting $exe with 'examples\\flight.csv' and a second argument"
  (
    cd "$root"
    exec env "${regional[@]}" wine "$exe" 'examples\flight.csv' 'second.csv'
  ) >"$work/wine-argument.log" 2>&1 &
  program=$!
  pids+=($program)
  wait_for 60 window_there || fail "no window 'Davrinex V1.0' when started with an argument"
  sleep 0.5
  find_client
  wait_for 30 selectors_filled || fail "the log named as the argument did not fill the selectors"
  # Record 0 drawn by the Open command (the first tick never came: the
  # command switched the timer off). With this mapping yaw and gas read the
  # nick and roll columns, both at their centres in record 0, so the left
  # knob is at home.
  left_knob_home() {
    screen
    [ "$(pixel "$left_x" "$left_y")" = 000000 ] && [ "$(pixel $((left_x + 4)) "$left_y")" = C0C0C0 ]
  }
  wait_for 10 left_knob_home || fail "the log named as the argument was not drawn"
  # The error box is titled "Davrinex", like the hidden application window
  # that carries the task-bar button; only the box has a size.
  error_box_there() {
    local id width
    for id in $(xdotool search --name '^Davrinex$' 2>/dev/null); do
      width=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
      [ "${width:-0}" -gt 20 ] && return 0
    done
    return 1
  }
  error_box_there && fail "an error box opened"

  # The four selector fields, the two times and the stick view, from the
  # screen.
  fields() {
    local prefix=$1 field x y
    screen
    read -r x y < <(at 220 12)
    /usr/bin/convert "$last" -crop "637x210+$x+$y" +repage "$work/$prefix-view.png"
    for field in roll:68:124 nick:68:148 yaw:68:172 gas:68:196 edit1:95:35 edit2:151:35; do
      IFS=: read -r name x y <<<"$field"
      read -r x y < <(at "$x" "$y")
      if [ "${name#edit}" = "$name" ]; then
        /usr/bin/convert "$last" -crop "60x12+$x+$y" +repage "$work/$prefix-$name.png"
      else
        /usr/bin/convert "$last" -crop "41x15+$x+$y" +repage "$work/$prefix-$name.png"
      fi
    done
  }
  differing() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true; }
  fields argument
  local a b
  for a in roll nick yaw gas; do
    for b in roll nick yaw gas; do
      [ "$a" = "$b" ] || [ "$(differing "$work/argument-$a.png" "$work/argument-$b.png")" != 0 ] ||
        fail "the $a and $b selectors show the same name: the saved mapping was not applied"
    done
  done
  [ "$(differing "$work/argument-edit1.png" "$work/argument-edit2.png")" != 0 ] ||
    fail "the current and the total time read the same"
  say "the argument opened the log: four different columns selected, times shown"

  click 48 20 # Open
  wait_for 30 dialog_there || fail "no file dialog after the argument"
  sleep 1
  xdotool key Return # the name the dialog starts from: the argument's full path
  wait_for 30 dialog_gone || fail "the file dialog did not accept the argument's name"
  wait_for 30 selectors_filled || fail "the dialog's Open did not fill the selectors"
  wait_for 10 left_knob_home || fail "the dialog's Open did not draw record 0"
  fields dialog
  for a in roll nick yaw gas edit1 edit2 view; do
    [ "$(differing "$work/argument-$a.png" "$work/dialog-$a.png")" = 0 ] ||
      fail "$a differs between the argument and the dialog (see $work/argument-$a.png, $work/dialog-$a.png)"
  done
  say "the dialog opened the same log to the same selectors and times"

  find_client
  xdotool mousemove "$close_x" "$close_y" click 1
  (
    sleep 30
    kill_child "$program"
  ) &
  watchdog=$!
  status=0
  wait "$program" || status=$?
  kill_child "$watchdog"
  [ "$status" -eq 0 ] || fail "exit status $status after the argument run"
  wineserver -w
  say "closed; exit status 0"
}
open_from_argument
