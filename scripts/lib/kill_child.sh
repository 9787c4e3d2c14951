# kill_child PID [SIGNAL]: signals PID (TERM unless told) only while it is
# still a child of this script. A child that has ended is reaped by the
# shell at once, and on a busy machine its number is soon another
# process's: a plain kill in a cleanup could end another test's display
# server. Source it; do not run it (it is no test-*.sh).
kill_child() {
  local pid=$1 signal=${2:-TERM} parent
  parent=$(sed -n 's/^PPid:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null) || true
  if [ "$parent" = "$$" ]; then
    kill -s "$signal" "$pid" 2>/dev/null || true
  fi
}
