#!/usr/bin/env bash
# Runs two davrinex-export binaries, an old and a new one, over the same commands
# and tells for each command whether the two behave alike: exit status, standard
# output, standard error, the files they leave and what those files hold (the
# bytes of PNGs, raw frames and other files, the decoded frames and the streams
# of videos). Meant for changes that must not change what the exporter does,
# such as moving its sources around.
#
#   compare_exporters.sh OLD_EXE NEW_EXE [WORK_DIR]
#
# WORK_DIR (by default a new folder under /tmp) receives the inputs the script
# makes and, per command, runs/NAME/old and runs/NAME/new with the run's output
# folder (out/), its config folder (config/), stdout, stderr, status and the
# normalised texts that were compared; look there for the whole of a difference.
#
# Needs ffmpeg and ffprobe on PATH, to make the test videos and to decode the
# videos the exporter writes. Every run starts in its own empty folder, with an
# empty XDG_CONFIG_HOME (so no saved mapping of the window is read), TZ=UTC and
# stdin from /dev/null.
#
# What differs from one run to the next of the very same binary, and is masked
# before comparing:
#   - the progress line's timings: "N frames in S s (F fps)" keeps N and masks
#     S and F;
#   - FFmpeg's log prefixes "[libx264 @ 0x55d3b2c94080]" name a context's address,
#     which changes with every start (address space randomisation);
#   - the hidden temporary name of an unfinished video, .NAME.XXXXXX.part;
#   - the path of the run's own folder, which is not the same for the two binaries.
# Videos are compared by their decoded frames and streams, not their bytes.
# Left as they are: --help names the machine's number of cores as the default of
# --jobs, which is the same for both binaries on one machine.
set -euo pipefail

readonly script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly examples_dir="$script_dir/../../examples"
readonly video_extensions="mp4 mkv mov webm"
# A run taking longer than this is stopped (status 124), so that a hanging binary
# cannot hang the comparison; no command here comes anywhere near it.
readonly run_timeout=120

# The columns of the example logs without a radio's channel names.
readonly mapping="--roll Roll --nick Nick --yaw Yaw --gas Gas"

usage() {
  echo "usage: $(basename "$0") OLD_EXE NEW_EXE [WORK_DIR]" >&2
  exit 1
}

die() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

absolute() {
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

# --- The commands -----------------------------------------------------------
#
# One line per command: a name, a setup run in the empty output folder before
# the exporter ("-" for none) and the exporter's arguments. The arguments are
# read as shell words; @IN@ is the folder of the inputs, @MAP@ the mapping of the
# example logs' columns. Standard output is always caught in a file, so "-o -"
# compares the raw frames too.
commands() {
  cat <<'EOF'
help                    | -             | --help
version                 | -             | --version
no-arguments            | -             |
no-output               | -             | @IN@/flight.csv
unknown-option          | -             | @IN@/flight.csv --bogus -o out.mp4
bad-fps                 | -             | @IN@/flight.csv --fps abc -o out.mp4
bad-scale               | -             | @IN@/flight.csv --scale 9 -o out.mp4
bad-period              | -             | @IN@/flight.csv --period -5 -o out.mp4
bad-range               | -             | @IN@/flight.csv --range 5:1 -o out.mp4
bad-background          | -             | @IN@/flight.csv --background blue -o out.mp4
bad-reverse             | -             | @IN@/flight.csv --reverse bogus -o out.mp4
bad-position            | -             | @IN@/flight.csv --onto @IN@/plain.mp4 --position middle -o out.mp4
from-after-to           | -             | @IN@/flight.csv --from 5 --to 2 -o out.mp4
unknown-extension       | -             | @IN@/flight.csv -o out.avi
opacity-without-sticks  | -             | @IN@/flight.csv --opacity 0.5 -o out.mp4
ffmpeg-refused          | -             | @IN@/flight.csv --ffmpeg /usr/bin/ffmpeg -o out.mp4
missing-log             | -             | @IN@/missing.csv -o out.mp4
header-only-log         | -             | @IN@/header-only.csv -o out.mp4
empty-log               | -             | @IN@/empty.csv -o out.mp4
missing-among-good      | -             | @IN@/missing.csv @IN@/flight.csv --to 1 -o outdir/
no-such-column          | -             | @IN@/flight.csv --roll Nope -o out.mp4
text-as-video           | -             | @IN@/flight.csv --onto @IN@/not-a-video.mp4 --offset 0 -o out.mp4
existing-output         | touch out.mp4 | @IN@/flight.csv --to 1 -o out.mp4
existing-output-force   | touch out.mp4 | @IN@/flight.csv --to 1 --force -o out.mp4
print-mapping           | -             | @IN@/flight.csv --print-mapping
print-mapping-all-logs  | -             | @IN@/flight-radio.csv @IN@/flight-hex.csv @IN@/flight-quoted.csv --print-mapping
print-mapping-overrides | -             | @IN@/flight.csv --roll 1 --nick Roll --yaw 3 --gas Yaw --reverse roll,gas --range 1000:2000 --print-mapping
raw-stdout              | -             | @IN@/flight.csv @MAP@ --from 6 --to 6.5 -o -
raw-stdout-width        | -             | @IN@/flight.csv @MAP@ --from 6 --to 8 --width 160 --interpolate linear -o -
png-sequence            | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 -o frame_%05d.png
png-repeats-linked      | -             | @IN@/flight.csv @MAP@ --from 5.5 --to 6.5 -o frame_%d.png
png-copy-repeats        | -             | @IN@/flight.csv @MAP@ --from 5.5 --to 6.5 --copy-repeats -o frame_%d.png
mp4                     | -             | @IN@/flight.csv @MAP@ --from 6 --to 8 -o out.mp4
mkv-transparent         | -             | @IN@/flight.csv @MAP@ --from 6 --to 8 --background transparent -o out.mkv
mov                     | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 -o out.mov
mov-transparent         | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 --background transparent -o out.mov
mov-prores-ks           | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 --background transparent --codec prores_ks -o out.mov
webm                    | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 -o out.webm
codec-vp9-in-mkv        | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 --codec libvpx-vp9 -o out.mkv
crf                     | -             | @IN@/flight.csv @MAP@ --from 6 --to 8 --crf 35 -o out.mp4
folder-of-mp4           | -             | @IN@/flight.csv @IN@/flight-hex.csv @IN@/flight-quoted.csv @IN@/flight-radio.csv --to 1 -o outdir/
folder-of-png           | -             | @IN@/flight.csv @IN@/flight-hex.csv @MAP@ --from 6 --to 6.5 --format png -o outdir/
folder-of-webm          | -             | @IN@/flight-quoted.csv @IN@/flight-radio.csv --to 0.5 --format webm -o outdir/
period-50               | -             | @IN@/flight.csv @MAP@ --period 50 --from 3 --to 5 -o out.mp4
period-auto-timing-log  | -             | @IN@/flight-radio.csv --period auto --timing log --from 9 --to 11 -o out.mp4
fps-fraction            | -             | @IN@/flight.csv @MAP@ --fps 60000/1001 --from 6 --to 7 -o out.mp4
fps-decimal             | -             | @IN@/flight.csv @MAP@ --fps 12.5 --from 6 --to 8 -o frame_%05d.png
from-to-as-window-shows | -             | @IN@/flight.csv @MAP@ --from 00:06,0 --to 00:07,5 -o out.mp4
interpolate-linear      | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 --interpolate linear -o out.mkv
background-colour       | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 --background '#204080' -o out.mkv
scale-2                 | -             | @IN@/flight.csv @MAP@ --from 6 --to 6.5 --scale 2 -o out.mkv
width-300               | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 --width 300 -o out.mkv
style-sticks            | -             | @IN@/flight.csv @MAP@ --from 6 --to 8 --style sticks --frame circle --trail 1 --color '#ff4040' --trail-color '#40ff4080' --line-width 3 --values percent --opacity 0.8 -o out.mkv
style-sticks-png        | -             | @IN@/flight-radio.csv --from 14 --to 15 --style sticks --values mapped --trail 0 --background transparent --width 400 -o frame_%05d.png
layout-mode1            | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 --layout mode1 -o out.mkv
range-window            | -             | @IN@/flight-radio.csv --from 14 --to 15 --range window -o out.mkv
range-and-no-reverse    | -             | @IN@/flight-radio.csv --from 14 --to 15 --range 1000:2000 --no-reverse -o out.mkv
reverse-and-columns     | -             | @IN@/flight-hex.csv --roll 3 --nick Yaw --yaw Nick --gas 0 --reverse nick,yaw --from 6 --to 7 -o out.mkv
vfr                     | -             | @IN@/flight.csv @MAP@ --from 5 --to 9 --vfr -o out.mp4
jobs-1                  | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 -j 1 -o out.mkv
quiet                   | -             | @IN@/flight.csv --from 6 --to 7 -q -o out.mp4
verbose                 | -             | @IN@/flight.csv @MAP@ --from 6 --to 7 --verbose -o out.mp4
onto-offset             | -             | @IN@/flight.csv @MAP@ --onto @IN@/plain.mp4 --offset 6 --position top-left --size 40% --opacity 0.6 -o out.mp4
onto-mkv-at-x-y         | -             | @IN@/flight.csv @MAP@ --onto @IN@/plain.mkv --offset 6 --position 10,20 --size 200 --margin 4 -o out.mkv
onto-rotated            | -             | @IN@/flight.csv @MAP@ --onto @IN@/rotated.mp4 --offset 6 --position bottom-right --margin 8 --size 50% -o out.mp4
onto-with-audio         | -             | @IN@/flight.csv @MAP@ --onto @IN@/audio.mp4 --offset 6 --style sticks --size 60% -o out.mp4
onto-log-starts-later   | -             | @IN@/flight.csv @MAP@ --onto @IN@/plain.mp4 --offset -1 --position center -o out.mov
print-sync              | -             | @IN@/flight-radio.csv --onto @IN@/clock.mp4 --sync clock --print-sync
print-sync-log-zone     | -             | @IN@/flight-radio.csv --onto @IN@/clock.mp4 --sync clock --log-tz +02:00 --print-sync
print-sync-video-end    | -             | @IN@/flight-radio.csv --onto @IN@/clock.mp4 --sync clock --video-clock end --print-sync
sync-clock              | -             | @IN@/flight-radio.csv --onto @IN@/clock.mp4 --sync clock --size 50% -o out.mp4
sync-auto-short-video   | -             | @IN@/flight-radio.csv --onto @IN@/clock.mp4 --search 5 -o out.mp4
sync-auto               | -             | @IN@/flight-radio.csv --onto @IN@/pan.mp4 --search 5 --position top-right -o out.mp4
sync-motion-tiny-video  | -             | @IN@/flight-radio.csv --onto @IN@/plain.mp4 --sync motion -o out.mp4
sync-motion             | -             | @IN@/flight-radio.csv --onto @IN@/pan.mp4 --sync motion -o out.mp4
EOF
}

# --- The inputs -------------------------------------------------------------

# A test video of testsrc2 in $2 seconds, written to $1 with the remaining
# arguments as its output options.
make_video() {
  local file=$1 seconds=$2
  shift 2
  ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=30 -t "$seconds" \
    -c:v libx264 -pix_fmt yuv420p "$@" "$file"
}

make_inputs() {
  local in=$1
  mkdir -p "$in"
  cp "$examples_dir"/flight.csv "$examples_dir"/flight-hex.csv \
    "$examples_dir"/flight-quoted.csv "$examples_dir"/flight-radio.csv "$in"/
  head -n 1 "$in"/flight.csv >"$in"/header-only.csv
  : >"$in"/empty.csv
  echo "not a video" >"$in"/not-a-video.mp4

  make_video "$in"/plain.mp4 4
  # The radio log's clock runs from 14:32:05.3 (UTC); its sticks move from 14:32:14 on.
  make_video "$in"/clock.mp4 4 -metadata creation_time=2026-05-12T14:32:14.000000Z
  ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=30 -t 4 -c:v ffv1 "$in"/plain.mkv
  # This FFmpeg writes a rotation (a display matrix) only when copying the stream.
  ffmpeg -v error -nostdin -y -i "$in"/plain.mp4 -c copy -metadata:s:v:0 rotate=90 "$in"/rotated.mp4
  ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=30 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 4 \
    -c:v libx264 -pix_fmt yuv420p -c:a aac "$in"/audio.mp4
  # Long enough and moving enough for the motion analysis to get to a verdict.
  ffmpeg -v error -nostdin -y -f lavfi \
    -i "testsrc2=size=640x480:rate=30,crop=320:240:x='100+80*sin(t)':y='100+50*cos(t*0.7)'" \
    -t 15 -c:v libx264 -pix_fmt yuv420p -metadata creation_time=2026-05-12T14:32:12.000000Z \
    "$in"/pan.mp4
}

# --- One run ----------------------------------------------------------------

# Runs EXE in RUN/out with the arguments of a table line and keeps its stdout,
# stderr and status beside that folder.
run_exporter() {
  local exe=$1 run=$2 setup=$3 arguments=$4
  mkdir -p "$run"/out "$run"/config
  local -a args=()
  eval "args=( $arguments )"
  local status=0
  (
    cd "$run"/out
    if [[ $setup != - ]]; then
      eval "$setup"
    fi
    exec env XDG_CONFIG_HOME="$run"/config TZ=UTC \
      timeout "$run_timeout" "$exe" "${args[@]}" \
      </dev/null >"$run"/stdout 2>"$run"/stderr
  ) || status=$?
  echo "$status" >"$run"/status
}

# A sed expression that matches the text $1 literally.
sed_literal() {
  printf '%s' "$1" | sed 's/[][\.*^$|/+?(){}]/\\&/g'
}

# What varies between two runs of the same binary, made alike (see the top).
mask_run() {
  local run=$1
  LC_ALL=C sed -E \
    -e "s|$(sed_literal "$run")|<RUN>|g" \
    -e 's/( frames in )[0-9.]+ s \(([0-9.]+|inf|nan) fps\)/\1S s (F fps)/g' \
    -e 's/ @ 0x[0-9a-fA-F]+\]/ @ 0xADDRESS]/g' \
    -e 's/\.[A-Za-z0-9]{6}\.part/.XXXXXX.part/g'
}

is_video() {
  local extension=${1##*.}
  [[ $1 == *.* && " $video_extensions " == *" ${extension,,} "* ]]
}

# The files in out/ and config/: path, type, link count and, for a file linked
# to an earlier one (a repeated frame of a PNG sequence), that file.
list_files() {
  (cd "$1" && find out config -mindepth 1 -printf '%i\t%p\t%y\t%n\t%l\n') |
    LC_ALL=C sort -t$'\t' -k2,2 |
    awk -F'\t' '{
      line = $2 " " $3 " links=" $4
      if ($5 != "") line = line " -> " $5
      if ($3 == "f" && ($1 in first)) line = line " = " first[$1]
      else first[$1] = $2
      print line
    }' |
    mask_run "$1"
}

# What a video holds: its streams and the checksums of its decoded frames (and
# of its audio, when it has some).
describe_video() {
  ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate,nb_frames -of csv "$1" 2>&1 ||
    echo "ffprobe failed: $?"
  ffmpeg -v error -nostdin -i "$1" -map 0:v -f framemd5 - 2>&1 || echo "ffmpeg failed: $?"
  if [[ -n $(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$1" 2>/dev/null) ]]; then
    ffmpeg -v error -nostdin -i "$1" -map 0:a -f framemd5 - 2>&1 || echo "ffmpeg failed: $?"
  fi
}

# What the files in out/ and config/ hold: videos by describe_video, all else by
# its bytes. Run inside the run's folder so that paths come out relative.
describe_contents() {
  local file
  (
    cd "$1"
    find out config -type f -print0 | LC_ALL=C sort -z |
      while IFS= read -r -d '' file; do
        if is_video "$file"; then
          echo "== $file: video"
          describe_video "$file"
        else
          echo "== $file: $(sha256sum <"$file" | cut -d' ' -f1)"
        fi
      done
  ) | mask_run "$1"
}

# Writes the texts that are compared: compared.status, .stdout, .stderr, .files
# and .frames.
describe_run() {
  local run=$1
  cp "$run"/status "$run"/compared.status
  mask_run "$run" <"$run"/stdout >"$run"/compared.stdout
  mask_run "$run" <"$run"/stderr >"$run"/compared.stderr
  list_files "$run" >"$run"/compared.files
  describe_contents "$run" >"$run"/compared.frames
}

# --- Comparing --------------------------------------------------------------

# Whether a file holds no control characters but tabs and line ends.
is_text() {
  [[ $(LC_ALL=C tr -d '\011\012\015\040-\176\200-\377' <"$1" | head -c 1 | wc -c) == 0 ]]
}

# A few lines on how two compared texts differ.
show_difference() {
  local old=$1 new=$2
  if is_text "$old" && is_text "$new"; then
    diff -u --label old --label new "$old" "$new" | sed -n '3,14p' | sed 's/^/      /' || true
  else
    printf '      old: %s bytes, sha256 %s\n' "$(wc -c <"$old")" "$(sha256sum <"$old" | cut -d' ' -f1)"
    printf '      new: %s bytes, sha256 %s\n' "$(wc -c <"$new")" "$(sha256sum <"$new" | cut -d' ' -f1)"
    cmp "$old" "$new" 2>&1 | sed 's/^/      /' || true
  fi
}

# Prints "same" or what differs; succeeds only when all is the same.
compare_runs() {
  local old=$1 new=$2 aspect
  local -a differing=()
  for aspect in status stdout stderr files frames; do
    if ! cmp -s "$old"/compared.$aspect "$new"/compared.$aspect; then
      differing+=("$aspect")
    fi
  done
  if ((${#differing[@]} == 0)); then
    echo "same"
    return 0
  fi
  echo "DIFFERENT: $(IFS='|'; echo "${differing[*]}")"
  for aspect in "${differing[@]}"; do
    echo "    $aspect:"
    show_difference "$old"/compared.$aspect "$new"/compared.$aspect
  done
  return 1
}

# Strips the blanks around a field of the table.
trim() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  echo "${text%"${text##*[![:space:]]}"}"
}

# --- Main -------------------------------------------------------------------

# Makes WORK_DIR ready: a new folder, or one this script has used before (it then
# clears what it made there); any other folder with something in it is refused.
prepare_work_dir() {
  local work=$1
  if [[ -e $work && -n $(ls -A "$work") && ! -e $work/.compare_exporters ]]; then
    die "$work is not empty and not a folder of an earlier comparison"
  fi
  mkdir -p "$work"
  rm -rf "$work"/inputs "$work"/runs
  touch "$work"/.compare_exporters
}

main() {
  (($# == 2 || $# == 3)) || usage
  local old_exe new_exe work
  old_exe=$(absolute "$1")
  new_exe=$(absolute "$2")
  [[ -x $old_exe && -f $old_exe ]] || die "$1 is no executable"
  [[ -x $new_exe && -f $new_exe ]] || die "$2 is no executable"
  command -v ffmpeg >/dev/null || die "ffmpeg is needed"
  command -v ffprobe >/dev/null || die "ffprobe is needed"
  command -v timeout >/dev/null || die "timeout (coreutils) is needed"
  work=${3:-$(mktemp -d /tmp/compare_exporters.XXXXXX)}

  prepare_work_dir "$work"
  work=$(cd "$work" && pwd)
  local in=$work/inputs
  echo "old: $old_exe"
  echo "new: $new_exe"
  echo "work: $work"
  make_inputs "$in"

  local passed=0 failed=0 line name setup arguments
  while IFS= read -r line; do
    IFS='|' read -r name setup arguments <<<"$line"
    name=$(trim "$name")
    setup=$(trim "$setup")
    arguments=$(trim "$arguments")
    arguments=${arguments//@IN@/$(printf '%q' "$in")}
    arguments=${arguments//@MAP@/$mapping}

    local runs=$work/runs/$name
    run_exporter "$old_exe" "$runs"/old "$setup" "$arguments"
    run_exporter "$new_exe" "$runs"/new "$setup" "$arguments"
    describe_run "$runs"/old
    describe_run "$runs"/new
    printf '%-24s ' "$name"
    if compare_runs "$runs"/old "$runs"/new; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
    fi
  done < <(commands)

  echo "$passed passed, $failed failed"
  ((failed == 0))
}

main "$@"
