#!/usr/bin/env bash
# ./run-show.sh on a fresh copy of the repository builds the programs (show, editor, capture, show
# maker) and no test, benchmark or content tool, then starts the show (here with --help, so no
# window is needed). Run again, it does not configure again and prints nothing before the show's
# own output; moved to another folder, it starts what is built.
# The copy holds the files git tracks, as a clone does. Builds take minutes: ccache is used when
# it is installed.
set -euo pipefail
source_folder=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

copy=$work/clone
mkdir "$copy"
(cd "$source_folder" && git ls-files -z | xargs -0 cp --parents -t "$copy")
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$work
fi

# First start: configures and builds.
"$copy/run-show.sh" --help >"$work/first.out" 2>&1 || fail "the first ./run-show.sh --help failed: $(tail -20 "$work/first.out")"
grep -q "^usage: tavoFrameworkTestFinal" "$work/first.out" || fail "the show did not start after the build"
for built in tavoFrameworkTestFinal tavoFrameworkTest tavoFrameworkEditor tavoFrameworkCapture tavoFrameworkMakeShow; do
  [[ -x "$copy/build/$built" ]] || fail "$built was not built"
done
built_tests=$(find "$copy/build" -type f -executable \( -name 'test_*' -o -name 'bench_*' -o -name 'make_*' \
  -o -name render_stills -o -name close-window -o -name write-sync \) | sed "s|$copy/||")
[[ -z "$built_tests" ]] || fail "run-show.sh built programs the show does not need: $built_tests"

# Second start: built already, no new configuration.
cache_time=$(stat -c %Y "$copy/build/CMakeCache.txt")
sleep 1
"$copy/run-show.sh" --help >"$work/second.out" 2>&1 || fail "the second ./run-show.sh --help failed: $(tail -20 "$work/second.out")"
grep -q "^usage: tavoFrameworkTestFinal" "$work/second.out" || fail "the second start did not run the show"
! grep -q "Configuring" "$work/second.out" || fail "the second start configured again"
[[ "$(head -1 "$work/second.out")" == "usage: tavoFrameworkTestFinal [options]" ]] ||
  fail "the second start printed more than the show's help: $(head -3 "$work/second.out")"
[[ "$(stat -c %Y "$copy/build/CMakeCache.txt")" == "$cache_time" ]] || fail "the second start rewrote the cache"

# Moved: the build folder names the old place; the show starts as built.
mv "$copy" "$work/moved"
"$work/moved/run-show.sh" --help >"$work/moved.out" 2>&1 || fail "./run-show.sh --help after a move failed: $(tail -20 "$work/moved.out")"
grep -q "^usage: tavoFrameworkTestFinal" "$work/moved.out" || fail "the moved copy did not start the show"
echo "PASS"
