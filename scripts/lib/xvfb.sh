# A virtual X display of our own, for the tests and tools that need a real
# window. Source it; do not run it (it is no test-*.sh).

# start_xvfb SCREEN [LOG]: starts Xvfb on a free display number with the
# screen geometry SCREEN (e.g. 1280x800x24), exports DISPLAY, sets
# XVFB_PID, and waits until the display answers.
#
# Finding a free number and starting the server on it is one step under a
# lock that every caller on the machine takes, so that runs at once never
# pick the same number. Every test display is started here, none by a
# server choosing its own number (Xvfb -displayfd), which probes the
# numbers in use and may unlink another server's socket. The numbers are
# taken in turn, 100 to 299 and round again, one count for the whole
# machine, rather than the lowest free one: a server that a test ended a
# moment ago may still hold its number's abstract socket after its files
# are gone, and a new server on that number would be answered by the old
# one until it dies.
start_xvfb() {
  local screen=$1 log=${2:-/dev/null} lock display turn tries _
  local state="${TMPDIR:-/tmp}/davrinex-xvfb.next"
  exec {lock}>"${TMPDIR:-/tmp}/davrinex-xvfb.lock"
  flock "$lock"
  turn=$(cat "$state" 2>/dev/null || echo 0)
  case $turn in '' | *[!0-9]*) turn=0 ;; esac
  for tries in $(seq 200); do
    display=$((100 + turn % 200))
    turn=$((turn + 1))
    if [ ! -e "/tmp/.X11-unix/X$display" ] && [ ! -e "/tmp/.X$display-lock" ]; then
      break
    fi
    # All of them in use: on past them.
    if [ "$tries" -eq 200 ]; then
      display=300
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
