#!/usr/bin/env bash
# The bash completion of davrinex-export, as bash calls it: options, the
# choices of an option, file names for the logs and the outputs, nothing
# for a number.
#   completion_test.sh COMPLETION_FILE
set -euo pipefail
completion=$1
# shellcheck source=/dev/null
. "$completion"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir frames
touch flight.csv 'flight two.csv' dvr.mp4

# Completes the last of the words given, and prints the answers one a line,
# sorted.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _davrinex_export
  if [ ${#COMPREPLY[@]} -gt 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | sort; fi
}

failures=0
check() {
  local expected=$1
  shift
  local got
  got=$(complete_words davrinex-export "$@" | tr '\n' ' ')
  if [ "$got" != "$expected" ]; then
    printf 'FAIL: completing "%s": got "%s", expected "%s"\n' "$*" "$got" "$expected" >&2
    failures=$((failures + 1))
  fi
}

check "--force --format " --fo
check "--interpolate " --interp
check "mkv mov mp4 png webm " --format ""
check "linear " --interpolate l
check "" --fps ""
check "" --roll R
check "--pitch " --pit
check "" --throttle T
check "flight two.csv flight.csv " fli
check "dvr.mp4 " flight.csv --onto d
check "frames " flight.csv -o fr
check "--video-clock " --vi
check "start " flight.csv --video-clock s
[ "$failures" -eq 0 ] || exit 1
echo "completion: all cases pass"
