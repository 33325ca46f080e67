#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in three stages:
#   1. the normal build (./build) and its tests;
#   2. the sanitized build (./build-asan: AddressSanitizer with leak detection, and
#      UndefinedBehaviorSanitizer) and the same tests on it;
#   3. the fuzz targets (./build-fuzz, built with clang), each for a short time.
# Options (see README.md):
#   --quick            stage 1 only
#   --no-fuzz          stages 1 and 2
#   --fuzz-seconds N   how long each fuzz target runs in stage 3 (default 30)
#   --no-package       skip the Debian package's check, which otherwise follows stage 1 when
#                      run as root (as CI is): the package is built, installed, run, removed
#                      again, and checked by lintian
set -euo pipefail
cd "$(dirname "$0")"

sanitize=1
fuzz=1
fuzz_seconds=30
# Installing the package takes root; without it the check is left out, and says so.
package=$(( $(id -u) == 0 ? 1 : 0 ))
while (($#)); do
  case "$1" in
    --quick) sanitize=0; fuzz=0 ;;
    --no-fuzz) fuzz=0 ;;
    --fuzz-seconds) fuzz_seconds=${2:?--fuzz-seconds needs a number}; shift ;;
    --no-package) package=0 ;;
    *) echo "usage: run-tests.sh [--quick | --no-fuzz] [--fuzz-seconds N] [--no-package]" >&2; exit 2 ;;
  esac
  shift
done

jobs=$(nproc)
# Each stage header says how long the run has taken so far.
stage() { echo "== [$((SECONDS / 60)) min $((SECONDS % 60)) s] $*"; }

# Runs the tests of a build folder two at a time. A test that fails is run once more, alone: some
# tests time the sound device's thread. A test that fails alone as well fails the stage.
run_tests() {
  (cd "$1" && { ctest --output-on-failure -j"$jobs" ||
                { echo "Running the failed tests once more, one at a time:"; ctest --rerun-failed --output-on-failure; }; })
}

stage "Normal build: ./build"
./build.sh
run_tests build

if ((package)); then
  stage "The Debian package: built, installed, run, removed, and checked by lintian"
  dist/check-package.sh build
elif (($(id -u) != 0)); then
  stage "The Debian package's check is left out: installing the package takes root"
fi

if ((sanitize)); then
  stage "Sanitized build (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer): ./build-asan"
  # -O1 with line tables only: the reports keep their files and lines, and the build takes about
  # 40% less time than with -O2 and full debug information.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_SANITIZE=ON -DTAVO_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  cmake --build build-asan -j"$jobs"
  run_tests build-asan
fi

if ((fuzz)); then
  stage "Fuzz targets, $fuzz_seconds s each: ./build-fuzz"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_FUZZ=ON -DTAVO_BUILD_TESTS=OFF \
    -DTAVO_BUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build-fuzz --target fuzz -j"$jobs"
  tests/fuzz/run-fuzzers.sh "$fuzz_seconds" build-fuzz
fi
stage "All stages passed"
