#!/usr/bin/env bash
# Playback at 1 ms in the real window against the bare repaint baseline, on
# a virtual display of its own: RUNS runs of each, SECONDS each, taken in
# turns so that both see the same machine. Prints every run, then median
# and range of ticks/s, frames/s and CPU % for both, and the CPU ratio.
# With OTHER_BUILD_DIR, the playback_window of that build (an older
# version, say) runs in the same turns and is reported as "other".
#
#   bench/qt/playback_cpu.sh [BUILD_DIR] [RUNS] [SECONDS] [OTHER_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/xvfb.sh
build=${1:-build/test}
runs=${2:-5}
seconds=${3:-10}
other=${4:-}

start_xvfb 90 1280x1024x24
trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
export QT_QPA_PLATFORM=xcb

out=$(mktemp)
for _ in $(seq "$runs"); do
  "$build/bench/qt/repaint_baseline" "$seconds" | tee -a "$out"
  "$build/bench/qt/playback_window" "$seconds" | tee -a "$out"
  if [ -n "$other" ]; then
    "$other/bench/qt/playback_window" "$seconds" | sed 's/^playback_window /other_playback_window /' |
      tee -a "$out"
  fi
done

# median and range of one field of one program's lines
stats() {
  grep "^$1 " "$out" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
    awk '{ v[NR] = $1 } END { printf "median %.1f (%.1f to %.1f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
echo
for program in repaint_baseline playback_window ${other:+other_playback_window}; do
  for field in ticks_per_s frames_per_s cpu_pct cpu_us_per_tick; do
    echo "$program $field: $(stats "$program" "$field")"
  done
done
paste <(grep '^repaint_baseline ' "$out" | sed 's/.*cpu_pct=\([0-9.]*\).*/\1/') \
  <(grep '^playback_window ' "$out" | sed 's/.*cpu_pct=\([0-9.]*\).*/\1/') |
  awk '{ printf "%.3f\n", $2 / $1 }' | sort -g |
  awk '{ v[NR] = $1 } END { printf "cpu ratio, pair by pair: median %.2f (%.2f to %.2f)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
rm -f "$out"
