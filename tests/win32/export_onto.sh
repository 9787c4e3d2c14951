#!/usr/bin/env bash
# davrinex-export.exe --onto through FFmpeg's own ffmpeg.exe, under Wine: a
# small flight video with sound (made with Debian's FFmpeg) composited by
# the Windows exporter and by the Linux one with the same offset, size,
# corner, margin and opacity, then read back with Debian's ffprobe and
# ffmpeg: the same frame count, size and rate, every frame within a stated
# PSNR of the Linux composite, and the source's audio packets kept as
# they were. Then the errors as on Linux (a video that does not exist, an
# offset outside the log), those of the Windows build (no offset, a type
# that it does not write), and an existing output kept without --force.
#
#   tests/win32/export_onto.sh BUILD_WIN FFMPEG_EXE LINUX_EXPORTER
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
ffmpeg_exe=$2
linux=$3
exe="$build/src/export/davrinex-export.exe"
work="$build/export_onto"
rm -rf "$work"
mkdir -p "$work"
. "$root/scripts/lib/common.sh"

export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A composite of two seconds takes a few; one that stalls is a failure.
# Stalled, its ffmpeg.exe processes are ended with the prefix's others.
wine_export() {
  local status=0
  timeout 120 wine "$exe" "$@" || status=$?
  [ "$status" -ne 124 ] || wineserver -k
  return "$status"
}
linux_export() { XDG_CONFIG_HOME="$work/config" "$linux" "$@"; }
log="$root/examples/flight.csv"
mapping=(--roll Roll --nick Nick --yaw Yaw --gas Gas --reverse roll -q)
# The lowest PSNR of a frame between the two composites, in the videos'
# own Y'CbCr: luma, and the average over the planes. The Windows frames go
# through RGB and back (measured 44.4 dB luma, 39.9 average at the whole
# scale; the Linux ones are drawn into the decoded Y'CbCr), and are
# encoded by FFmpeg 4.1's x264 rather than Debian's.
min_luma=40
min_average=36

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Two seconds of test pattern at 640 x 360 and 25 fps, BT.709 as tagged,
# with a tone.
video="$work/flight.mp4"
ffmpeg -v error -f lavfi -i testsrc=size=640x360:rate=25:duration=2 \
  -f lavfi -i sine=frequency=440:duration=2 \
  -vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -c:v libx264 \
  -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv \
  -c:a aac -shortest -y "$video"

stream_of() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames \
    -of compact=nokey=0 "$1"
}
audio_of() { ffmpeg -v error -i "$1" -map 0:a -c copy -f md5 -; }
# "LUMA AVERAGE": the lowest of each over the frames.
lowest_psnr() {
  ffmpeg -v info -i "$1" -i "$2" -lavfi "psnr=stats_file=$work/psnr.txt" -f null - >/dev/null 2>&1
  awk '{ for (i = 1; i <= NF; i++) { split($i, kv, ":"); v[kv[1]] = kv[2] }
         if (NR == 1 || v["psnr_y"] < y) y = v["psnr_y"]
         if (NR == 1 || v["psnr_avg"] < a) a = v["psnr_avg"] }
       END { print y, a }' "$work/psnr.txt"
}

# NAME OPTIONS...: the composite from both exporters, compared.
check_onto() {
  local name=$1
  shift
  say "--onto on Windows: $name ($*)"
  local win="$work/win-$name" lin="$work/lin-$name" status=0
  wine_export "$log" "${mapping[@]}" --onto "$video" -o "$win" --ffmpeg "$ffmpeg_exe" "$@" \
    2>"$work/err.txt" || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$win" ]; then
    fail "$name: exit $status: $(cat "$work/err.txt")"
    return
  fi
  linux_export "$log" "${mapping[@]}" --onto "$video" -o "$lin" "$@"
  local win_stream lin_stream
  win_stream=$(stream_of "$win")
  lin_stream=$(stream_of "$lin")
  [ "$win_stream" = "$lin_stream" ] || fail "$name: the streams differ: Windows $win_stream, Linux $lin_stream"
  [ "$(audio_of "$win")" = "$(audio_of "$video")" ] || fail "$name: the audio was not kept"
  local luma average
  read -r luma average < <(lowest_psnr "$win" "$lin")
  say "$name: the lowest PSNR of a frame against the Linux composite: luma $luma dB, average $average dB"
  awk -v y="$luma" -v a="$average" -v my="$min_luma" -v ma="$min_average" \
    'BEGIN { exit !(y >= my && a >= ma) }' ||
    fail "$name: a frame's PSNR (luma $luma, average $average dB) is below $min_luma / $min_average dB"
  find "$work" -name '.*.part' | grep -q . && fail "$name: a temporary file was left"
  return 0
}

# The window's look, which the Windows exporter draws by default and the
# Linux one draws when asked (its default on a video is the sticks style).
# The overlay at a whole scale, the log from its first frame on.
check_onto a.mp4 --offset 60.3 --style window --size 637 --position bottom-right --margin 2
# Shrunk, half covering, and the log beginning half a second in: the
# first frames untouched.
check_onto b.mov --offset -0.5 --style window --size 50% --position top-left --margin 10 --opacity 0.7

# "NAME STATUS TEXT OPTIONS...": a failure of the Windows exporter.
check_failure() {
  local name=$1 expected=$2 text=$3 status=0
  shift 3
  wine_export "$log" "${mapping[@]}" --ffmpeg "$ffmpeg_exe" "$@" 2>"$work/err.txt" || status=$?
  if [ "$status" -ne "$expected" ] || ! grep -qF -- "$text" "$work/err.txt"; then
    fail "$name: exit $status: $(cat "$work/err.txt")"
  fi
}
say "--onto on Windows: the errors"
# As the Linux exporter words them.
for args in "--onto $work/nowhere.mp4 --offset 1 -o $work/x.mp4" "--onto $video --offset 9000 -o $work/x.mp4"; do
  # shellcheck disable=SC2086 # the words of one case
  linux_status=0
  # shellcheck disable=SC2086
  linux_export "$log" "${mapping[@]}" $args 2>"$work/lin-err.txt" || linux_status=$?
  # shellcheck disable=SC2086
  check_failure "$args" "$linux_status" "$(sed "s|$work/||g" "$work/lin-err.txt" | head -n 1 |
    sed 's/^davrinex-export: [^:]*: //')" $args
done
check_failure "no --offset" 1 "--onto: the Windows build cannot pair logs and videos by their clocks" \
  --onto "$video" -o "$work/x.mp4"
check_failure "--sync" 1 "--sync: the Windows build cannot pair logs and videos by their clocks" \
  --onto "$video" --sync auto -o "$work/x.mp4"
for type in webm mkv; do
  check_failure ".$type" 1 "--onto writes a video file: give -o a name such as out.mp4, out.m4v or out.mov" \
    --onto "$video" --offset 1 -o "$work/x.$type"
done
[ -z "$(find "$work" -name 'x.*')" ] || fail "an error left a video"
before=$(md5sum <"$work/win-a.mp4")
check_failure "without --force" 3 "exists (--force replaces it)" --onto "$video" --offset 1 -o "$work/win-a.mp4"
[ "$(md5sum <"$work/win-a.mp4")" = "$before" ] || fail "without --force the output changed"
wineserver -w

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s) in the Windows exporter's --onto" >&2
  exit 1
fi
say "the Windows exporter's --onto: all passed"
