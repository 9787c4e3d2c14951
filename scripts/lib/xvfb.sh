# A virtual X display of our own, for the tests and tools that need a real
# window. Source it; do not run it (it is no test-*.sh).

# start_xvfb FIRST_NUMBER SCREEN [LOG]: starts Xvfb on the first free display
# number from FIRST_NUMBER with the screen geometry SCREEN (e.g. 1280x800x24),
# exports DISPLAY, sets XVFB_PID, and waits until the display answers.
start_xvfb() {
  local display=$1 screen=$2 log=${3:-/dev/null} _
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 "$screen" -nolisten tcp >"$log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$display"
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb on $DISPLAY did not answer" >&2
  return 1
}
