# A virtual X display of our own, for the tests and tools that need a real
# window. Source it; do not run it (it is no test-*.sh).

# start_xvfb SCREEN [LOG]: starts Xvfb with the screen geometry SCREEN (e.g.
# 1280x800x24) on a display number it picks itself, exports DISPLAY, sets
# XVFB_PID, and waits until the display answers. Xvfb takes the first free
# number and says which, so that tests running at once never share one.
start_xvfb() {
  local screen=$1 log=${2:-/dev/null} named _
  named=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$named" >"$log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 300); do
    [ -s "$named" ] && break
    sleep 0.1
  done
  if [ ! -s "$named" ]; then
    rm -f "$named"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -1 "$named")"
  rm -f "$named"
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb on $DISPLAY did not answer" >&2
  return 1
}
