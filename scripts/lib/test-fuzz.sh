#!/usr/bin/env bash
# Runs each libFuzzer target of the sanitizer build for a bounded time (30 s
# by default, DAVRINEX_FUZZ_SECONDS to change it), all at once, each on a
# copy of its seed corpus so that the repository stays clean. Fails when a
# fuzzer finds a crash or a sanitizer report; the input that did it is kept
# under build/san/fuzz-failures (DAVRINEX_FUZZ_BUILD names another build).
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${DAVRINEX_FUZZ_SECONDS:-30}"
build="${DAVRINEX_FUZZ_BUILD:-build/san}"
targets=(load_log split_header decode_record reg_file read_bmp)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

pids=()
for name in "${targets[@]}"; do
  exe="$PWD/$build/tests/fuzz/fuzz_$name"
  if [ ! -x "$exe" ]; then
    echo "fuzz: $exe is missing (build $build first)" >&2
    exit 1
  fi
  mkdir -p "$work/$name/corpus"
  cp tests/fuzz/corpus/"$name"/* "$work/$name/corpus/"
  (
    cd "$work/$name"
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
      "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -artifact_prefix="$work/$name/" corpus >log 2>&1
  ) &
  pids+=("$!")
done

status=0
for i in "${!targets[@]}"; do
  name="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'Done [0-9]* runs' "$work/$name/log" | tail -n 1 || true)"
    echo "fuzz_$name: ${runs:-done}, no failure"
  else
    status=1
    echo "fuzz_$name: FAILED" >&2
    grep -E 'ERROR|SUMMARY|runtime error|deadly signal|Test unit written' "$work/$name/log" |
      head -n 10 >&2 || true
    mkdir -p "$build"/fuzz-failures
    cp "$work/$name"/crash-* "$work/$name"/leak-* "$work/$name"/timeout-* "$work/$name"/oom-* \
      "$build"/fuzz-failures/ 2>/dev/null || true
    cp "$work/$name/log" "$build/fuzz-failures/fuzz_$name.log"
  fi
done
exit "$status"
