# A virtual X display of our own, for the tests and tools that need a real
# window. Source it; do not run it (it is no test-*.sh).

# start_xvfb FIRST_NUMBER SCREEN [LOG]: starts Xvfb on the first free display
# number from FIRST_NUMBER with the screen geometry SCREEN (e.g. 1280x800x24),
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
start_xvfb() {
  local display=$1 screen=$2 log=${3:-/dev/null} lock _
  exec {lock}>"${TMPDIR:-/tmp}/davrinex-xvfb.lock"
  flock "$lock"
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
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
