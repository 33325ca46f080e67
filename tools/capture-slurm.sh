#!/usr/bin/env bash
# Renders a capture of the show as segments on a Slurm cluster and joins them:
#
#   tools/capture-slurm.sh [--limit N] [--wait] [--sbatch-option OPTION]...
#                          [segment options of tools/capture-segments.sh] --folder FOLDER OUTPUT.mp4
#
# The range is cut as tools/capture-segments.sh cuts it (--segments N or --seconds S, and the
# capture's picture options); FOLDER and the programs must be reachable on every node (a shared
# folder, see "Rendering on a cluster" in README.md). One array job renders the segments whose
# files are missing, one task each (SLURM_ARRAY_TASK_ID is the segment; --limit N lets at most N
# run at once), and a join job waits for all of them (--dependency=afterok): a failed task
# leaves the join unrun (cancelled) and the other segments in place, so the same command run
# again renders only what is missing. The job ids are printed. With --wait it returns once the
# joined file is there (status 0), or a segment or the join failed (status 1, naming it).
# --sbatch-option passes one option to both sbatch calls (e.g. --sbatch-option=--partition=render).
# Logs: FOLDER/segment-FIRST-END.log for each segment, FOLDER/slurm-*.out for the jobs.
# Exit status: 0 submitted (and with --wait: joined); 1 failed; 2 bad command line, or no sbatch.
set -uo pipefail

name=capture-slurm.sh
if ! command -v sbatch >/dev/null; then
  echo "$name: sbatch is not on the PATH: no Slurm cluster to submit to (tools/capture-segments.sh renders on this machine)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
segments_tool=$here/capture-segments.sh

limit="" wait=0 sbatch_options=() passed=() folder="" output=""
while (($#)); do
  case $1 in
    --limit) limit=${2:-}; shift ;;
    --limit=*) limit=${1#*=} ;;
    --wait) wait=1 ;;
    --sbatch-option) sbatch_options+=("${2:-}"); shift ;;
    --sbatch-option=*) sbatch_options+=("${1#*=}") ;;
    --folder) folder=${2:-}; passed+=("$1" "${2:-}"); shift ;;
    --folder=*) folder=${1#*=}; passed+=("$1") ;;
    --debug) passed+=("$1") ;;
    --*=*) passed+=("$1") ;;
    --*) passed+=("$1" "${2:-}"); shift ;;
    *) output=$1; passed+=("$1") ;;
  esac
  shift
done
[[ -z $limit || $limit =~ ^[1-9][0-9]*$ ]] || { echo "$name: --limit takes a whole number from 1" >&2; exit 2; }
[[ -n $folder && -n $output ]] || { echo "$name: --folder and OUTPUT.mp4 are needed" >&2; exit 2; }

# The plan, checked by the segments' own tool: INDEX FIRST END FILE done|missing.
plan=$("$segments_tool" --plan "${passed[@]}") || exit $?
missing=$(awk '$5 == "missing" { print $1 }' <<<"$plan" | paste -sd, -)
count=$(wc -l <<<"$plan")
folder=$(cd "$folder" && pwd)
[[ $output == /* ]] || output=$PWD/$output

# The jobs run this tool again, from the folder this command was given in, with its options.
quoted=$(printf '%q ' "$segments_tool" "${passed[@]}")
rm -f "$folder"/segment-*.failed
started=$(date +%s)
dependency=()
if [[ -n $missing ]]; then
  array=$missing${limit:+%$limit}
  segment_job=$(sbatch --parsable "${sbatch_options[@]}" --job-name=capture-segment --array="$array" \
    --chdir="$PWD" --output="$folder/slurm-segment-%a.out" \
    --wrap="exec $quoted --only \"\$SLURM_ARRAY_TASK_ID\"") || { echo "$name: sbatch refused the segments' job" >&2; exit 1; }
  segment_job=${segment_job%%;*}
  echo "segments: job $segment_job, tasks $missing of $count"
  dependency=(--dependency="afterok:$segment_job" --kill-on-invalid-dep=yes)
else
  echo "segments: all $count there already"
fi
join_job=$(sbatch --parsable "${sbatch_options[@]}" "${dependency[@]}" --job-name=capture-join --chdir="$PWD" \
  --output="$folder/slurm-join.out" --wrap="exec $quoted --join-only") || { echo "$name: sbatch refused the join job" >&2; exit 1; }
join_job=${join_job%%;*}
echo "join: job $join_job, writes $output"
((wait)) || exit 0

# Waits for the joined file, a failed segment, or the join job's end without the file.
while :; do
  sleep 1
  if compgen -G "$folder/segment-*.failed" >/dev/null; then
    for marker in "$folder"/segment-*.failed; do
      echo "$name: the segment ${marker%.failed}.mp4 failed ($(cat "$marker")); the join will not run" >&2
    done
    exit 1
  fi
  if [[ -z $(squeue -h -j "$join_job" 2>/dev/null) ]]; then
    # The job has left the queue: the file is there if it joined.
    if [[ -f $output ]] && (($(stat -c %Y "$output") >= started)); then
      echo "joined: $output"
      exit 0
    fi
    # A task killed by Slurm (time limit, lost node) leaves no marker: the plan names what is missing.
    lost=$("$segments_tool" --plan "${passed[@]}" | awk '$5 == "missing" { print $4 }' | paste -sd' ' -)
    echo "$name: the join job $join_job ended without $output${lost:+; missing segments: $lost}" \
         "(see $folder/slurm-*.out)" >&2
    exit 1
  fi
done
