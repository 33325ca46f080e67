# Shared steps of the capture program's tests (tests/program/capture-*.sh): the capture runs from
# the repository root with no display at all, as on a server; files are read back with ffprobe
# and ffmpeg. Sourced with the build folder as $1.

set -euo pipefail

unset DISPLAY SDL_VIDEODRIVER
build=$(cd "$1" && pwd)
capture=$build/tavoFrameworkCapture
stills=$build/tools/render_stills
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -s "$work/stderr" ]]; then
    echo "--- standard error of the last run (its end):" >&2
    tail -20 "$work/stderr" >&2
  fi
  exit 1
}

# Prints the value of `entry` (codec_name, nb_read_frames, ...) of stream `type` (v or a) of a file.
stream_entry() {
  local file=$1 type=$2 entry=$3
  ffprobe -v error -count_frames -select_streams "$type" -show_entries "stream=$entry" -of csv=p=0 "$file"
}

# Fails unless $1 lies within $3 of $2 (decimal numbers).
expect_near() {
  awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(a - b <= d && b - a <= d) }' ||
    fail "$4: $1 is not within $3 of $2"
}

# Decodes picture $2 (counted from 0) of video $1 to the PNG file $3.
decode_picture() {
  ffmpeg -v error -y -i "$1" -vf "select=eq(n\\,$2)" -frames:v 1 "$3"
}

# The mean PSNR in dB of two pictures of the same size.
psnr() {
  ffmpeg -v info -i "$1" -i "$2" -lavfi psnr -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p'
}

# The peak level in dB of the sound track of $1 (about -91 for digital silence).
peak_level() {
  ffmpeg -v info -i "$1" -map 0:a -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(-*[0-9.]*\) dB.*/\1/p'
}
