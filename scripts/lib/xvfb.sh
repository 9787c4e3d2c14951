# A virtual X display of our own, for the tests and tools that need a real
# window. Source it; do not run it (it is no test-*.sh).

# start_xvfb FIRST_NUMBER SCREEN [LOG]: starts Xvfb on a free display number
# from FIRST_NUMBER on with the screen geometry SCREEN (e.g. 1280x800x24),
# exports DISPLAY, sets XVFB_PID, and waits until the display answers.
#
# Finding a free number and starting the server on it is one step under a
# lock that every caller on the machine takes, so that runs at once never
# pick the same number. Every test display is started here (each caller
# from its own first number: the Windows tests from 80, the Win32 binding's
# end-to-end test from 90, the screenshots from 99, the Qt end-to-end test
# from 110, the window-manager tests from 130), none by a server choosing
# its own number (Xvfb -displayfd), which probes the numbers in use and may
# unlink another server's socket.
#
# Each caller's numbers are taken in turn, FIRST_NUMBER to FIRST_NUMBER + 9
# and round again, rather than the lowest free one: a server that a test
# ended a moment ago may still be removing its socket, which would take the
# socket of a new server on its number with it.
start_xvfb() {
  local first=$1 screen=$2 log=${3:-/dev/null} lock display turn tries _
  local state="${TMPDIR:-/tmp}/davrinex-xvfb.next-$first"
  exec {lock}>"${TMPDIR:-/tmp}/davrinex-xvfb.lock"
  flock "$lock"
  turn=$(cat "$state" 2>/dev/null || echo 0)
  case $turn in '' | *[!0-9]*) turn=0 ;; esac
  for tries in $(seq 20); do
    display=$((first + turn % 10))
    turn=$((turn + 1))
    if [ ! -e "/tmp/.X11-unix/X$display" ] && [ ! -e "/tmp/.X$display-lock" ]; then
      break
    fi
    # All ten in use: on past them.
    if [ "$tries" -eq 20 ]; then
      display=$((first + 10))
      while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
      done
    fi
  done
  echo "$turn" >"$state"
  # The server must not hold the lock for its life.
  (
    exec {lock}>&-
    exec Xvfb ":$display" -screen 0 "$screen" -nolisten tcp >"$log" 2>&1
  ) &
  XVFB_PID=$!
  export DISPLAY=":$display"
  for _ in $(seq 100); do
    if xdotool getdisplaygeometry >/dev/null 2>&1; then
      exec {lock}>&-
      return 0
    fi
    sleep 0.1
  done
  exec {lock}>&-
  echo "Xvfb on $DISPLAY did not answer" >&2
  return 1
}
