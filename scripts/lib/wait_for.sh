# wait_for SECONDS COMMAND...: runs COMMAND every wait_step seconds (0.2
# unless the caller set it) until it succeeds; fails once SECONDS have
# passed. Source it; do not run it (it is no test-*.sh).
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep "${wait_step:-0.2}"
  done
}
