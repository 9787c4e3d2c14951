#!/usr/bin/env bash
# Playback at 1 ms in the Windows program's window under 32-bit Wine, on a
# virtual display of its own: RUNS runs of SECONDS each, then median and
# range of ticks/s, CPU % and CPU per tick. Uses the Wine prefix of the
# Windows tests (scripts/lib/test-windows.sh makes it).
#
#   bench/win32/playback_cpu.sh [BUILD_DIR] [RUNS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/xvfb.sh
build=${1:-build/win}
runs=${2:-5}
seconds=${3:-10}

export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i
  wineserver -w
fi
start_xvfb 90 1280x1024x24
trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT

out=$(mktemp)
for _ in $(seq "$runs"); do
  wine "$build/bench/win32/win32_playback_bench.exe" "$seconds" | tr -d '\r' | tee -a "$out"
done
wineserver -w

echo
for field in ticks_per_s cpu_pct cpu_ms_per_tick; do
  printf '%s: ' "$field"
  tr ' ' '\n' <"$out" | sed -n "s/^$field=//p" | sort -g |
    awk '{ v[NR] = $1 } END { printf "median %.3f (%.3f to %.3f)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
done
rm -f "$out"
