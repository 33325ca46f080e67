#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a given time and reports, per target, the runs made,
# the seconds spent and the crashes found:
#   tests/fuzz/run-fuzzers.sh SECONDS [BUILD_FOLDER] [TARGET...]
# BUILD_FOLDER (default build-fuzz) is configured with -DTAVO_FUZZ=ON and clang, and built with
# its `fuzz` target. Target fuzz_X starts from its seeds in BUILD_FOLDER/fuzz-seeds/X and keeps
# what it learns in BUILD_FOLDER/fuzz-corpus/fuzz_X; its whole log is BUILD_FOLDER/fuzz-logs/
# fuzz_X.log, and an input that failed is kept beside it as fuzz_X.crash-* (also timeout-*,
# oom-*, leak-*). With FUZZ_JOBS=2 two targets run at once. Exits 1 when any target failed.
set -uo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:?usage: run-fuzzers.sh SECONDS [BUILD_FOLDER] [TARGET...]}
build=${2:-build-fuzz}
shift $(($# < 2 ? $# : 2))
targets=("$@")
((${#targets[@]})) || targets=(fuzz_sync_file fuzz_time_codes fuzz_picture fuzz_mp3 fuzz_lrc fuzz_ultrastar)
jobs=${FUZZ_JOBS:-1}

# Same reports as the sanitized test build; leaks are reported after each input.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

mkdir -p "$build/fuzz-logs"

# The targets write each input to a scratch file, and the sync file is saved with a flush to disk:
# on a memory-backed folder that costs nothing.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi

run_one() {
  local name=$1 corpus=$build/fuzz-corpus/$1 seeds=$build/fuzz-seeds/${1#fuzz_} log=$build/fuzz-logs/$1.log
  mkdir -p "$corpus"
  rm -f "$build/fuzz-logs/$name".{crash,timeout,oom,leak}-* 2>/dev/null
  # A single input taking over 10 s counts as a hang; over 2 GB of memory as running away.
  "$build/tests/fuzz/$name" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-logs/$name." >"$log" 2>&1
}

report() {
  local name=$1 status=$2 log=$build/fuzz-logs/$1.log runs time found
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
  time=$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -Eo 'in [0-9]+' | grep -Eo '[0-9]+' | tail -1)
  found=$(ls "$build/fuzz-logs/$name".{crash,timeout,oom,leak}-* 2>/dev/null | wc -l)
  printf '%-18s runs %10s  seconds %5s  crashes %d  exit %d\n' "$name" "${runs:-?}" "${time:-?}" "$found" "$status"
  if ((status != 0)); then
    grep -E 'ERROR: |fuzz check failed|SUMMARY: |Test unit written' "$log" | head -8 | sed 's/^/    /'
  fi
}

failed=0
declare -A pids=()
for name in "${targets[@]}"; do
  if [[ ! -x "$build/tests/fuzz/$name" ]]; then
    echo "$name: not built in $build (configure with -DTAVO_FUZZ=ON and build the fuzz target)"
    failed=1
    continue
  fi
  run_one "$name" &
  pids[$name]=$!
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
done
for name in "${targets[@]}"; do
  [[ -n "${pids[$name]:-}" ]] || continue
  wait "${pids[$name]}"
  status=$?
  report "$name" "$status"
  ((status == 0)) || failed=1
done
exit "$failed"
