#!/bin/bash
# What repeated frames cost: the same log at --fps 60 (five frames of six
# repeat the one before) and --fps 10 (each frame a record), for each output
# kind, for two builds of davrinex-export side by side (e.g. one built from
# an older commit, and this one), each beside its baseline from the same
# run: FFmpeg encoding the same frames from a raw RGBA file with the same
# encoder settings. Wall times, the median of RUNS runs, taken in turns;
# then the peak memory of an mp4 at --scale 1 and --scale 8. Run by hand:
#   bench/export/repeat_bench.sh BEFORE_EXE AFTER_EXE [LOG [SECONDS [CPUS]]]
# (default examples/flight.csv, its first 60 s, CPUs 0-3; RUNS=3; KINDS, e.g.
# "h264 vp9", for some of the kinds below only).
# It installs Debian's ffmpeg program when missing; nothing else uses it.
set -euo pipefail
before=$1
after=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
log=${3:-$here/examples/flight.csv}
seconds=${4:-60}
cpus=${5:-0-3}
runs=${RUNS:-3}
jobs=$(($(taskset -c "$cpus" nproc)))

if ! command -v ffmpeg > /dev/null; then
  apt-get install -y ffmpeg > /dev/null
fi
work=$(mktemp -d /tmp/repeat-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

# Wall seconds of one command.
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# kind: output name, FFmpeg's arguments for the same encoder and settings
# (H.264 and VP9 take even widths: 638 columns, as the exporter writes).
kinds=(
  "png|f_%05d.png|-c:v png -pix_fmt rgb24"
  "prores|out.mov|-c:v prores_ks -profile:v 4444 -pix_fmt yuv444p10le"
  "qt-png|out.mov --codec png|-c:v png -pix_fmt rgb24 -f mov"
  # QuickTime Animation, the transparent .mov's encoder (here without alpha).
  "qt-rle|out.mov --codec qtrle|-c:v qtrle -pix_fmt rgb24 -f mov"
  "ffv1|out.mkv|-c:v ffv1 -pix_fmt bgr0"
  "h264|out.mp4|-vf pad=638:210 -c:v libx264 -preset fast -pix_fmt yuv420p"
  "vp9|out.webm|-vf pad=638:210 -c:v libvpx-vp9 -crf 31 -b:v 0 -deadline good -cpu-used 4 -row-mt 1 -pix_fmt yuv420p"
  # The same at a variable frame rate: the older build has no --vfr.
  "h264-vfr|out.mp4 --vfr|-vf pad=638:210 -c:v libx264 -preset fast -pix_fmt yuv420p"
  "vp9-vfr|out.webm --vfr|-vf pad=638:210 -c:v libvpx-vp9 -crf 31 -b:v 0 -deadline good -cpu-used 4 -row-mt 1 -pix_fmt yuv420p"
)

printf 'log %s, first %s s, CPUs %s (%d jobs), median of %d\n\n' "$log" "$seconds" "$cpus" "$jobs" "$runs"
printf '%-8s %4s %10s %10s %10s %8s %8s\n' kind fps ffmpeg before after bef/ff aft/ff
for kind in "${kinds[@]}"; do
  IFS='|' read -r name output ffargs <<< "$kind"
  if [ -n "${KINDS:-}" ] && [[ " $KINDS " != *" $name "* ]]; then
    continue
  fi
  for fps in 10 60; do
    raw=$work/frames-$fps.rgba
    [ -f "$raw" ] || "$after" "$log" --to "$seconds" --fps "$fps" -o - -q > "$raw"
    base=() old=() new=()
    for ((i = 0; i < runs; i++)); do
      rm -rf "$work/o" && mkdir -p "$work/o"
      ffout=$work/o/${output%% *}
      base+=("$(timed taskset -c "$cpus" ffmpeg -loglevel error -threads "$jobs" -f rawvideo \
        -pix_fmt rgba -s 637x210 -r "$fps" -i "$raw" $ffargs -y "$ffout")")
      for exe in before after; do
        if [ $exe = before ] && [[ $output == *--vfr* ]]; then
          old+=(0)
          continue
        fi
        rm -rf "$work/o" && mkdir -p "$work/o"
        t=$(timed taskset -c "$cpus" "${!exe}" "$log" --to "$seconds" --fps "$fps" -q -j "$jobs" \
          -o "$work/o/"$output)
        if [ $exe = before ]; then old+=("$t"); else new+=("$t"); fi
      done
    done
    b=$(median "${base[@]}") o=$(median "${old[@]}") n=$(median "${new[@]}")
    printf '%-8s %4s %9.3fs %9.3fs %9.3fs %7.2fx %7.2fx\n' "$name" "$fps" "$b" "$o" "$n" \
      "$(echo "$o / $b" | bc -l)" "$(echo "$n / $b" | bc -l)"
  done
done

printf '\npeak memory of an mp4 (first %s s at 30 fps, all cores, default --jobs)\n' "$seconds"
for scale in 1 8; do
  for exe in before after; do
    kb=$(/usr/bin/time -f %M "${!exe}" "$log" --to "$seconds" --scale "$scale" -q \
      -o "$work/m.mp4" --force 2>&1 > /dev/null | tail -1)
    printf '  --scale %d %-6s %6d MiB\n' "$scale" "$exe" $((kb / 1024))
  done
done
