#!/usr/bin/env bash
# A still is exact: drawn alone (every frame before it only updated) it is the same, pixel for
# pixel, as when every frame of the second before it was drawn too, as a capture draws them.
source "$(dirname "$0")/capture-common.bash"

mkdir "$work/alone" "$work/drawn"
"$stills" --fps 30 resources "$work/alone" 320x180 61 >/dev/null 2>"$work/stderr" || fail "render_stills failed"
times=$(awk 'BEGIN { for (k = 0; k <= 30; ++k) printf "%.6f ", 60 + k / 30 }')
# shellcheck disable=SC2086
"$stills" --fps 30 resources "$work/drawn" 320x180 $times >/dev/null 2>"$work/stderr" || fail "render_stills failed"
cmp "$work/alone/still-0061.000.png" "$work/drawn/still-0061.000.png" ||
  fail "the still at 61 s depends on whether the frames before it were drawn"
echo "PASS"
