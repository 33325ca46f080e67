#!/usr/bin/env bash
# Renders a capture of the show as segments on this machine, several at a time, and joins them:
#
#   tools/capture-segments.sh [--segments N | --seconds S] [--jobs J] [--capture PROGRAM]
#                             --folder FOLDER [capture options] OUTPUT.mp4
#
# The capture options are those of tavoFrameworkCapture that make the picture: --size, --fps,
# --from, --to (needed), --quality, --resources and --debug. The range is cut on the frame grid
# (k / fps) into N segments of nearly equal length (--segments, 4 by default) or into segments of
# S seconds (--seconds, the last one shorter); FOLDER receives one file per segment,
# segment-FIRST-END.mp4 (frame numbers), and its log, segment-FIRST-END.log. At most J segments
# (--jobs, the number of processors by default) are rendered at once. Each is a process of its own:
#
#   tavoFrameworkCapture [capture options] --from FIRST/fps --to END/fps --no-audio FOLDER/segment-FIRST-END.mp4
#
# and once all are done, one more joins them into OUTPUT.mp4 with the song's sound:
#
#   tavoFrameworkCapture [--resources DIR] --join OUTPUT.mp4 FOLDER/segment-*.mp4
#
# A segment file is written whole or not at all, so one already in FOLDER is complete: it is not
# rendered again, and a run that failed part way renders only what is missing when run again.
# PROGRAM is the capture program (default: tavoFrameworkCapture on the PATH, else the one in
# ../build beside this script).
#
# For job runners that start the processes themselves (tools/capture-slurm.sh), three modes take
# the same options and do one step of it:
#   --plan      prints the segments, one a line: INDEX FIRST END FILE (done|missing)
#   --only I    renders segment I (from 0) unless its file is there; on failure it leaves
#               FILE.failed (for segment-FIRST-END.mp4: segment-FIRST-END.failed) with the reason
#   --join-only joins the segments, which must all be there
# Exit status: 0 joined; 1 a segment or the join failed (the log named says why); 2 bad command
# line, or input the capture refuses.
set -uo pipefail

name=capture-segments.sh
usage() {
  echo "$name: $1 (usage: $name [--segments N | --seconds S] [--jobs J] [--capture PROGRAM]" \
       "--folder FOLDER [--size WxH] [--fps N] [--from SECONDS] --to SECONDS [--quality N] [--resources DIR]" \
       "[--debug] OUTPUT.mp4)" >&2
  exit 2
}

segments="" seconds="" jobs=$(nproc) capture="" folder="" output="" mode=all only=""
fps=60 from=0 to=""
picture=()    # the options every segment takes
resources=()  # the options the join takes
while (($#)); do
  option=$1 value=""
  if [[ $option == --*=* ]]; then
    value=${option#*=} option=${option%%=*}
  elif [[ $option == --* && $option != --debug && $option != --plan && $option != --join-only && $# -ge 2 ]]; then
    value=$2
    shift
  fi
  shift
  case $option in
    --segments) segments=$value ;;
    --seconds) seconds=$value ;;
    --jobs) jobs=$value ;;
    --capture) capture=$value ;;
    --plan) mode=plan ;;
    --join-only) mode=join ;;
    --only) mode=only only=$value ;;
    --folder) folder=$value ;;
    --fps) fps=$value; picture+=(--fps "$value") ;;
    --from) from=$value ;;
    --to) to=$value ;;
    --size | --quality) picture+=("$option" "$value") ;;
    --resources) picture+=(--resources "$value"); resources+=(--resources "$value") ;;
    --debug) picture+=(--debug); resources+=(--debug) ;;
    --*) usage "unknown option or missing value '$option'" ;;
    *) [[ -z $output ]] || usage "unexpected argument '$option'"; output=$option ;;
  esac
done
[[ -n $output ]] || usage "no output file given"
[[ -n $folder ]] || usage "no --folder for the segments"
[[ -n $to ]] || usage "--to is needed (the end of the range)"
[[ -z $segments || -z $seconds ]] || usage "--segments and --seconds exclude each other"
[[ -n $segments || -n $seconds ]] || segments=4
[[ $jobs =~ ^[1-9][0-9]*$ ]] || usage "--jobs takes a whole number from 1"
[[ -z $segments || $segments =~ ^[1-9][0-9]*$ ]] || usage "--segments takes a whole number from 1"
[[ -z $seconds || $seconds =~ ^[0-9]*\.?[0-9]+$ ]] || usage "--seconds takes a number of seconds"
[[ $fps =~ ^[1-9][0-9]*$ ]] || usage "--fps takes a whole number"
for number in "$from" "$to"; do
  [[ $number =~ ^[0-9]*\.?[0-9]+$ ]] || usage "bad number '$number' for --from or --to"
done
[[ -d $folder ]] || mkdir -p "$folder" 2>/dev/null || usage "cannot make the folder $folder"

if [[ -z $capture ]]; then
  capture=$(command -v tavoFrameworkCapture || echo "$(cd "$(dirname "$0")/.." && pwd)/build/tavoFrameworkCapture")
fi
[[ -x $capture ]] || usage "no capture program at $capture (--capture names it)"

# The frames of the range, as the capture rounds them (to the nearest frame).
first=$(awk -v s="$from" -v r="$fps" 'BEGIN { printf "%d", int(s * r + 0.5) }')
end=$(awk -v s="$to" -v r="$fps" 'BEGIN { printf "%d", int(s * r + 0.5) }')
((first < end)) || usage "--from must come before --to"
total=$((end - first))
bounds=()
if [[ -n $segments ]]; then
  ((segments <= total)) || usage "$segments segments of $total frames"
  for ((i = 0; i <= segments; i++)); do bounds+=($((first + i * total / segments))); done
else
  step=$(awk -v s="$seconds" -v r="$fps" 'BEGIN { printf "%d", int(s * r + 0.5) }')
  ((step > 0)) || usage "--seconds $seconds is less than a frame"
  for ((f = first; f < end; f += step)); do bounds+=("$f"); done
  bounds+=("$end")
fi

# The show time of frame $1, exact enough for the capture to round back to it.
seconds_of() { awk -v f="$1" -v r="$fps" 'BEGIN { printf "%.9f", f / r }'; }

files=() pending=()
for ((i = 0; i + 1 < ${#bounds[@]}; i++)); do
  file=$folder/segment-${bounds[i]}-${bounds[i + 1]}.mp4
  files+=("$file")
  [[ -f $file ]] || pending+=("$i")
done

# Renders segment $1 (its log beside it) and returns the capture's status.
render() {
  local i=$1 file=${files[$1]}
  "$capture" "${picture[@]}" --from "$(seconds_of "${bounds[i]}")" --to "$(seconds_of "${bounds[i + 1]}")" \
    --no-audio "$file" 2>"${file%.mp4}.log"
}

case $mode in
  plan)
    for i in "${!files[@]}"; do
      echo "$i ${bounds[i]} ${bounds[i + 1]} ${files[i]} $([[ -f ${files[i]} ]] && echo done || echo missing)"
    done
    exit 0 ;;
  only)
    [[ $only =~ ^[0-9]+$ ]] && ((only < ${#files[@]})) || usage "--only takes a segment from 0 to $((${#files[@]} - 1))"
    file=${files[only]}
    rm -f "${file%.mp4}.failed"
    [[ -f $file ]] && { echo "$name: $file is there already" >&2; exit 0; }
    status=0
    render "$only" || status=$?
    if ((status)); then
      echo "status $status: $(tail -1 "${file%.mp4}.log")" >"${file%.mp4}.failed"
      echo "$name: the segment $file failed: $(tail -1 "${file%.mp4}.log")" >&2
    fi
    exit $status ;;
  join)
    exec "$capture" "${resources[@]}" --join "$output" "${files[@]}" ;;
esac
echo "$name: ${#files[@]} segments of frames $first to $end at $fps per second, ${#pending[@]} to render," \
     "$jobs at a time" >&2

declare -A running=()  # process -> segment
failed=() refused=0
reap() {
  local process status=0
  wait -n -p process || status=$?
  local i=${running[$process]}
  unset "running[$process]"
  if ((status != 0)); then
    failed+=("${files[i]%.mp4}.log")
    ((status == 2)) && refused=1
  fi
}
for i in "${pending[@]}"; do
  while ((${#running[@]} >= jobs)); do reap; done
  render "$i" &
  running[$!]=$i
done
while ((${#running[@]})); do reap; done
if ((${#failed[@]})); then
  for log in "${failed[@]}"; do
    echo "$name: the segment ${log%.log}.mp4 failed: $(tail -1 "$log")" >&2
  done
  exit $((refused ? 2 : 1))
fi
"$capture" "${resources[@]}" --join "$output" "${files[@]}"
