#!/usr/bin/env bash
# Two captures with the same options decode to the same pictures.
source "$(dirname "$0")/capture-common.bash"

for run in 1 2; do
  "$capture" --size 192x108 --fps 30 --from 40 --to 41.5 "$work/run$run.mp4" 2>"$work/stderr" ||
    fail "capture $run failed"
  ffmpeg -v error -i "$work/run$run.mp4" -map 0:v -f framemd5 "$work/run$run.md5" || fail "cannot decode capture $run"
done
[[ $(grep -vc '^#' "$work/run1.md5") == 45 ]] || fail "capture 1 does not hold 45 pictures"
diff "$work/run1.md5" "$work/run2.md5" || fail "the two captures differ"
echo "PASS"
