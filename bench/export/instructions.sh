#!/bin/bash
# What davrinex-export's work costs beside its encoder's, counted in
# instructions (callgrind), which unlike wall times do not move with what
# else the machine runs. Each case runs twice, over 60 and over 120 frames
# of the log (its first four columns to roll, nick, yaw and gas; from its
# 60th second, 60 fps, every frame different with
# --interpolate linear); per frame = (120-frame run - 60-frame run) / 60,
# so that starting up, opening the encoder and the first frames drop out.
#
#   whole    every instruction of every thread of the run
#   encoder  the encoder alone in the same run: for a PNG sequence the
#            inclusive count of encode_png; for a video every thread that
#            the encoder library starts (libx264's) plus the inclusive count
#            of VideoEncoder::encode, repeat and finish wherever they run
#
# Cases: the sticks style 1920 wide with 0.3 s trails as a transparent PNG
# sequence on one core and as H.264 over #202020 on all cores; the window's
# look at --scale 2 as H.264 (over its picture) on all cores. Builds
# nothing; run by hand (valgrind takes a few minutes per case):
#   bench/export/instructions.sh EXE [LOG]
# (default examples/flight.csv; CASES, e.g. "sticks-h264", for some only).
set -euo pipefail
exe=$(realpath "$1")
here=$(cd "$(dirname "$0")/../.." && pwd)
log=${2:-$here/examples/flight.csv}
work=$(mktemp -d /tmp/instructions.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

sticks="--style sticks --width 1920 --trail 0.3"
cases=(
  "sticks-png|$sticks --background transparent --jobs 1|png"
  "sticks-h264|$sticks --background #202020|mp4"
  "window-h264|--style window --scale 2|mp4"
)

# The table of one thread's profile: each function's inclusive count,
# annotated from a folder without sources, so that no source lines follow.
table() {
  (cd "$work" && callgrind_annotate --auto=no --inclusive=yes --threshold=100 "$1" 2> /dev/null) |
    grep -E '^ *[0-9,]+ +\([ 0-9.]+%\)  [^=]' || true
}

# The inclusive count of the functions matching `pattern` in one thread's
# profile (summed over the files their inlined parts are counted under).
inclusive() {
  table "$1" | { grep -E ":$2" || true; } | awk '{gsub(",", "", $1); s += $1} END {printf "%.0f\n", s}'
}

# "whole encoder" of one run's profiles, one file per thread.
counts() {
  local whole=0 encoder=0 f total first
  for f in "$@"; do
    total=$(awk '/^(summary|totals):/ {print $2; exit}' "$f")
    [ -n "$total" ] || continue
    whole=$((whole + total))
    # A thread the encoder library started: its start routine is the
    # library's.
    first=$(table "$f" | grep -A1 'pthread_create.c:start_thread' | sed -n 2p || true)
    if [[ $first == *libx264* ]]; then
      encoder=$((encoder + total))
    else
      encoder=$((encoder + $(inclusive "$f" "$pattern")))
    fi
  done
  echo "$whole $encoder"
}

printf 'log %s, %s\n\n' "$log" "$exe"
printf '%-12s %7s %16s %16s %8s\n' case frames whole encoder ratio
for c in "${cases[@]}"; do
  IFS='|' read -r name args kind <<< "$c"
  if [ -n "${CASES:-}" ] && [[ " $CASES " != *" $name "* ]]; then
    continue
  fi
  if [ "$kind" = png ]; then
    pattern='davrinex::exporter::encode_png\('
  else
    pattern='davrinex::exporter::VideoEncoder::(encode|repeat|finish)\('
  fi
  declare -A result=()
  for frames in 60 120; do
    out=$work/$name-$frames
    mkdir -p "$out"
    if [ "$kind" = png ]; then target=$out/f_%05d.png; else target=$out/x.mp4; fi
    # shellcheck disable=SC2086  # the case's words
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/cg.%p" \
      "$exe" "$log" -o "$target" --fps 60 --interpolate linear -q \
      --roll 0 --nick 1 --yaw 2 --gas 3 \
      --from 60 --to $((60 + frames / 60)) $args > "$out/valgrind.log" 2>&1 ||
      { cat "$out/valgrind.log" >&2; exit 1; }
    read -r whole encoder < <(counts "$out"/cg.*)
    result[$frames]="$whole $encoder"
    printf '%-12s %7d %16d %16d %7.3fx\n' "$name" "$frames" "$whole" "$encoder" \
      "$(echo "$whole / $encoder" | bc -l)"
    rm -rf "$out"
  done
  read -r w60 e60 <<< "${result[60]}"
  read -r w120 e120 <<< "${result[120]}"
  printf '%-12s %7s %16d %16d %7.3fx\n\n' "$name" "/frame" $(((w120 - w60) / 60)) \
    $(((e120 - e60) / 60)) "$(echo "($w120 - $w60) / ($e120 - $e60)" | bc -l)"
done
