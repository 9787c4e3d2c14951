# The start that the end-to-end tests share (tests/qt/e2e.sh,
# tests/win32/e2e.sh). Source it; do not run it (it is no test-*.sh).
#
# It gives say and fail, which name the folder `work` (set it first), and
# the array pids: on exit every process listed there is killed, and then
# the test's own e2e_finish, if it defines one, runs with the exit status.
# It also gives wait_for (scripts/lib/wait_for.sh).
say() { printf '  e2e: %s\n' "$*"; }
fail() {
  printf '  e2e: FAILED: %s (screens in %s)\n' "$*" "$work" >&2
  exit 1
}

pids=()
e2e_cleanup() {
  local status=$? pid
  for pid in "${pids[@]}"; do
    kill_child "$pid"
  done
  if declare -F e2e_finish >/dev/null; then
    e2e_finish "$status"
  fi
}
trap e2e_cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"
. "$(dirname "${BASH_SOURCE[0]}")/kill_child.sh"
