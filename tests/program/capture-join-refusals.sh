#!/usr/bin/env bash
# The join refuses segments that do not make one capture: a gap, a repeat, an overlap, a segment
# of another size, rate, quality or show, a damaged file, a capture that is not a segment, a
# missing file; and a Slurm submission without sbatch. Each gives one message on standard error
# and status 2, and writes nothing. The same segments, whole and in any order, join.
source "$(dirname "$0")/capture-common.bash"

# Tiny segments of 6 frames (0.2 s at 30 per second) at 160x90, made once for every case.
segment() {
  local name=$1 from=$2 to=$3
  shift 3
  "$capture" --size 160x90 --fps 30 --from "$from" --to "$to" --no-audio "$@" "$work/$name.mp4" 2>"$work/stderr" ||
    fail "the segment $name could not be captured"
}
segment a 0 0.2
segment b 0.2 0.4
segment c 0.4 0.6
segment across 0.1 0.3
segment size 0.2 0.4 --size 192x108
segment rate 0.2 0.4 --fps 20
segment quality 0.2 0.4 --quality 5
# Another show: the same files and one more.
cp -r resources "$work/other-show"
echo "another show" >"$work/other-show/notes.txt"
segment show 0.2 0.4 --resources "$work/other-show"
"$capture" --size 160x90 --fps 30 --from 0.2 --to 0.4 "$work/whole.mp4" 2>"$work/stderr" || fail "the whole capture failed"
size=$(stat -c %s "$work/b.mp4")
head -c $((size / 2)) "$work/b.mp4" >"$work/cut.mp4"
head -c "$size" /dev/urandom >"$work/garbage.mp4"
# A segment whose pictures are cut short within a complete file: its record names 6 frames.
ffmpeg -v error -i "$work/b.mp4" -map 0:v -c copy -frames:v 4 -map_metadata 0 -movflags use_metadata_tags \
  "$work/short.mp4" || fail "cannot make the short segment"

out=$work/joined.mp4
cases=(
  "gap|a c"
  "repeat|a b b c"
  "overlap|a across b"
  "other size|a size"
  "other rate|a rate"
  "other quality|a quality"
  "other show|a show"
  "cut file|a cut"
  "garbage|a garbage"
  "fewer pictures than recorded|a short"
  "a capture with sound|a whole"
  "missing file|a nothing"
  "another show than the resources folder's|show"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  files=()
  for part in ${entry#*|}; do files+=("$work/$part.mp4"); done
  status=0
  "$capture" --join "$out" "${files[@]}" >"$work/stdout" 2>"$work/stderr" || status=$?
  [[ $status == 2 ]] || fail "$name: status $status"
  [[ $(wc -l <"$work/stderr") == 1 ]] || fail "$name: not one line on standard error"
  grep -q "^tavoFrameworkCapture: .*; nothing joined" "$work/stderr" || fail "$name: no message"
  leftovers=$(find "$work" -name 'joined.mp4*' | head -1)
  [[ -z $leftovers ]] || fail "$name: wrote $leftovers"
  echo "$name: $(cat "$work/stderr")"
done

# Submitting to Slurm without sbatch on the path: one line, status 2, nothing written.
mkdir "$work/no-programs"
status=0
env PATH="$work/no-programs" "$BASH" tools/capture-slurm.sh --segments 2 --folder "$work/slurm" --to 0.4 "$out" \
  >"$work/stdout" 2>"$work/stderr" || status=$?
[[ $status == 2 ]] || fail "Slurm without sbatch: status $status"
[[ $(wc -l <"$work/stderr") == 1 ]] && grep -q "^capture-slurm.sh: sbatch is not on the PATH" "$work/stderr" ||
  fail "Slurm without sbatch: not one message"
[[ ! -e $work/slurm && ! -e $out ]] || fail "Slurm without sbatch: wrote something"
echo "Slurm without sbatch: $(cat "$work/stderr")"

"$capture" --join "$out" "$work/c.mp4" "$work/a.mp4" "$work/b.mp4" 2>"$work/stderr" || fail "the good segments do not join"
[[ $(stream_entry "$out" v nb_read_frames) == 18 ]] || fail "the joined file does not hold 18 pictures"
echo "PASS"
