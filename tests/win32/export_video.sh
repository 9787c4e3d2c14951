#!/usr/bin/env bash
# davrinex-export.exe's videos through FFmpeg's own ffmpeg.exe, under Wine:
# each kind (H.264 .mp4, VP9 .webm, ProRes .mov and QuickTime Animation
# for a transparent one, FFV1 .mkv, opaque and
# transparent, QuickTime PNG under a name with spaces and a quote) written
# by the Windows exporter and by the Linux one from the same log and
# options, then read back with Debian's ffprobe and ffmpeg: the same
# streams (codec, pixel format, size, rate, frames, colour tags, alpha),
# the same frames exactly for the lossless kinds (and those the Linux
# exporter's raw frames), and within a stated PSNR for the lossy ones.
# Then ffmpeg.exe found beside the exe and on PATH, the usage error where
# none is, --force, an ffmpeg that fails (its words after ours), and
# Ctrl-C (SIGINT to the Wine process, which Wine turns into the console's
# Ctrl-C): no output and no temporary file left by either.
#
#   tests/win32/export_video.sh BUILD_WIN FFMPEG_EXE LINUX_EXPORTER
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
ffmpeg_exe=$2
linux=$3
exe="$build/src/export/davrinex-export.exe"
work="$build/export_video"
rm -rf "$work"
mkdir -p "$work"
. "$root/scripts/lib/common.sh"
. "$root/scripts/lib/wait_for.sh"

export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The Linux exporter, with settings of its own, empty.
linux_export() { XDG_CONFIG_HOME="$work/config" "$linux" "$@"; }
log="$root/examples/flight.csv"
# Three seconds of the flight at 10 fps, moving between the records. The
# whole mapping is given, reverse flags too: neither exporter reads a saved
# one into it (the registry of the Wine prefix, the Linux settings file).
common=(--roll Roll --nick Nick --yaw Yaw --gas Gas --reverse roll --from 60 --to 63 --fps 10
  --interpolate linear -q)
# The lowest PSNR of a frame (over R, G, B and A) between the Windows and
# the Linux encode of a lossy kind: FFmpeg 4.1's encoders (x264, libvpx)
# against Debian's 5.1, both from the same frames.
min_psnr=40

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The stream's properties as ffprobe reads them, one line.
stream_of() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=codec_name,profile,pix_fmt,width,height,r_frame_rate,nb_read_frames,color_range,color_space,color_transfer,color_primaries:stream_tags=alpha_mode \
    -of compact=nokey=0 "$1"
}

# Every frame as RGBA, through libvpx for VP9 (FFmpeg's own VP9 decoder
# drops the alpha plane).
decode() {
  local decoder=()
  case "$1" in *.webm) decoder=(-c:v libvpx-vp9) ;; esac
  ffmpeg -v error "${decoder[@]}" -i "$1" -f rawvideo -pix_fmt rgba -y "$2"
}

# The lowest PSNR of any frame between two RGBA files of frames.
lowest_psnr() {
  local size=$3
  ffmpeg -v info -f rawvideo -pix_fmt rgba -s "$size" -i "$1" -f rawvideo -pix_fmt rgba -s "$size" -i "$2" \
    -lavfi psnr -f null - 2>&1 | sed -n 's/.*PSNR .* min:\([0-9.inf]*\).*/\1/p' | tail -n 1
}

# NAME OPTIONS...: the kind from both exporters, compared.
#   exact: the frames must be the same; lossy: within min_psnr.
check_kind() {
  local name=$1 mode=$2
  shift 2
  say "the Windows exporter's $name ($*)"
  local win="$work/win/$name" lin="$work/lin/$name"
  mkdir -p "$work/win" "$work/lin"
  local status=0
  wine "$exe" "$log" -o "$win" --ffmpeg "$ffmpeg_exe" "${common[@]}" "$@" 2>"$work/err.txt" || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$win" ]; then
    fail "$name: exit $status: $(cat "$work/err.txt")"
    return
  fi
  linux_export "$log" -o "$lin" "${common[@]}" "$@"
  local win_stream lin_stream
  win_stream=$(stream_of "$win")
  lin_stream=$(stream_of "$lin")
  [ "$win_stream" = "$lin_stream" ] || fail "$name: the streams differ: Windows $win_stream, Linux $lin_stream"
  decode "$win" "$work/win.rgba"
  decode "$lin" "$work/lin.rgba"
  local size
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$win")
  if [ "$mode" = exact ]; then
    cmp -s "$work/win.rgba" "$work/lin.rgba" || fail "$name: the frames differ from the Linux exporter's"
    # And they are the frames themselves.
    linux_export "$log" -o - "${common[@]}" "$@" >"$work/raw.rgba"
    cmp -s "$work/win.rgba" "$work/raw.rgba" || fail "$name: the frames are not the exporter's raw frames"
  else
    [ "$(stat -c %s "$work/win.rgba")" = "$(stat -c %s "$work/lin.rgba")" ] ||
      fail "$name: the decoded sizes differ"
    local psnr
    psnr=$(lowest_psnr "$work/win.rgba" "$work/lin.rgba" "$size")
    say "$name: the lowest PSNR of a frame against the Linux encode: $psnr dB"
    if [ "$psnr" != inf ] && ! awk -v p="$psnr" -v m="$min_psnr" 'BEGIN { exit !(p >= m) }'; then
      fail "$name: a frame's PSNR of $psnr dB is below $min_psnr dB"
    fi
  fi
  find "$work/win" -name '.*.part' | grep -q . && fail "$name: a temporary file was left"
  return 0
}

check_kind a.mp4 lossy
check_kind b.webm lossy
check_kind c.mov lossy
check_kind d.mkv exact
check_kind e.webm lossy --background transparent
check_kind f.mov exact --background transparent
check_kind i.mov lossy --background transparent --codec prores_ks
check_kind g.mkv exact --background transparent
# A name that the command line must carry as one argument.
check_kind "my flight's h.mov" exact --codec png

# The usage errors of the choice, as on Linux (the table of every choice is
# held against the libraries' in export_video_kinds_tests), and --vfr.
status=0
wine "$exe" "$log" -o "$work/x.mp4" --ffmpeg "$ffmpeg_exe" --background transparent -q 2>"$work/err.txt" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "libx264 keeps no transparency" "$work/err.txt"; then
  fail "transparent .mp4: exit $status: $(cat "$work/err.txt")"
fi

# One frame per --fps step is all ffmpeg is fed.
status=0
wine "$exe" "$log" -o "$work/x.mp4" --ffmpeg "$ffmpeg_exe" --vfr -q 2>"$work/err.txt" || status=$?
if [ "$status" -ne 1 ] || ! grep -q -- "--vfr: the Windows build writes videos at a constant frame rate only" "$work/err.txt"; then
  fail "--vfr: exit $status: $(cat "$work/err.txt")"
fi
[ ! -e "$work/x.mp4" ] || fail "a usage error left a video"

say "an existing output is kept without --force and replaced with it"
before=$(md5sum <"$work/win/a.mp4")
status=0
wine "$exe" "$log" -o "$work/win/a.mp4" --ffmpeg "$ffmpeg_exe" "${common[@]}" --crf 40 2>"$work/err.txt" || status=$?
[ "$status" -eq 3 ] && [ "$(md5sum <"$work/win/a.mp4")" = "$before" ] ||
  fail "without --force: exit $status, $(cat "$work/err.txt")"
wine "$exe" "$log" -o "$work/win/a.mp4" --ffmpeg "$ffmpeg_exe" "${common[@]}" --crf 40 --force ||
  fail "with --force: exit $?"
[ "$(md5sum <"$work/win/a.mp4")" != "$before" ] || fail "--force left the old file"

say "ffmpeg.exe beside davrinex-export.exe (into a folder), and on PATH"
mkdir -p "$work/beside" "$work/path"
cp "$exe" "$work/beside/"
ln -f "$ffmpeg_exe" "$work/beside/ffmpeg.exe" 2>/dev/null || cp "$ffmpeg_exe" "$work/beside/ffmpeg.exe"
wine "$work/beside/davrinex-export.exe" "$log" -o "$work/beside/out/" --format webm "${common[@]}" ||
  fail "ffmpeg.exe beside the exe: exit $?"
[ -s "$work/beside/out/flight.webm" ] || fail "ffmpeg.exe beside the exe: no video"
ffmpeg_folder=$(dirname "$(readlink -f "$ffmpeg_exe")")
WINEPATH="Z:${ffmpeg_folder//\//\\}" wine "$exe" "$log" -o "$work/path/a.webm" "${common[@]}" ||
  fail "ffmpeg.exe on PATH: exit $?"
[ -s "$work/path/a.webm" ] || fail "ffmpeg.exe on PATH: no video"

say "no ffmpeg.exe: a usage error that says where it was looked for"
status=0
wine "$exe" "$log" -o "$work/none.mp4" -q 2>"$work/err.txt" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "found neither beside davrinex-export.exe (.*ffmpeg.exe) nor in a folder of PATH" "$work/err.txt"; then
  fail "no ffmpeg.exe: exit $status: $(cat "$work/err.txt")"
fi
status=0
wine "$exe" "$log" -o "$work/none.mp4" --ffmpeg "$work/nowhere/ffmpeg.exe" -q 2>"$work/err.txt" || status=$?
if [ "$status" -ne 1 ] || ! grep -q -- "--ffmpeg: no file .*nowhere.ffmpeg.exe" "$work/err.txt"; then
  fail "--ffmpeg to nothing: exit $status: $(cat "$work/err.txt")"
fi
[ ! -e "$work/none.mp4" ] || fail "the usage error left a video"

say "an ffmpeg that fails: status 3, its own words after ours, nothing left"
# Wine's reg.exe stands in for it, refusing ffmpeg's arguments.
status=0
wine "$exe" "$log" -o "$work/failed.mp4" --ffmpeg 'C:\windows\system32\reg.exe' "${common[@]}" \
  2>"$work/err.txt" || status=$?
[ "$status" -eq 3 ] || fail "failing ffmpeg: exit $status"
grep -q "failed.mp4: .*reg.exe failed (exit status 1)" "$work/err.txt" ||
  fail "failing ffmpeg: no message of ours: $(cat "$work/err.txt")"
ours=$(grep -n "failed (exit status" "$work/err.txt" | cut -d: -f1 | head -n 1)
theirs=$(grep -n "^ffmpeg: " "$work/err.txt" | cut -d: -f1 | head -n 1)
[ -n "$ours" ] && [ -n "$theirs" ] && [ "$theirs" -gt "$ours" ] ||
  fail "failing ffmpeg: its words do not follow ours: $(cat "$work/err.txt")"
ls -a "$work" | grep -q '^\.failed\.mp4\..*\.part$' && fail "failing ffmpeg: a temporary file was left"
[ ! -e "$work/failed.mp4" ] || fail "failing ffmpeg: a video was published"

say "Ctrl-C while ffmpeg.exe writes: status 130, no output, no temporary file"
mkdir -p "$work/stop"
# The whole three minutes, so that the run is still going when the
# temporary file has its first bytes.
wine "$exe" "$log" -o "$work/stop/long.mkv" --ffmpeg "$ffmpeg_exe" -q 2>"$work/stop/err.txt" &
pid=$!
part_written() { find "$work/stop" -name '.long.mkv.*.part' -size +0 | grep -q .; }
if wait_for 120 part_written; then
  kill -INT "$pid"
fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 130 ] || fail "Ctrl-C: exit $status: $(cat "$work/stop/err.txt")"
grep -q "stopped" "$work/stop/err.txt" || fail "Ctrl-C: not told: $(cat "$work/stop/err.txt")"
[ -z "$(ls -A "$work/stop" | grep -v '^err.txt$')" ] || fail "Ctrl-C left: $(ls -A "$work/stop")"
wineserver -w

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s) in the Windows exporter's videos" >&2
  exit 1
fi
say "the Windows exporter's videos: all passed"
