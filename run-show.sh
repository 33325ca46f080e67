#!/usr/bin/env bash
# Starts the show, building it first when needed. Arguments go to the show (./run-show.sh --help).
#   - Not built yet: installs the missing Debian packages the programs need (not those of the
#     tests), configures ./build without tests and benchmarks, and builds only the programs (the
#     show programs, the editor, the capture and the show maker; not the content tools), then starts.
#   - Built here already: brings the programs up to date (no new configuration) and starts; the
#     build says nothing when they are up to date.
#   - Built, but the copy was moved to another folder, or cannot be written to: starts what is built.
#   - Not built and the copy cannot be written to: builds into a fresh folder under
#     ${XDG_CACHE_HOME:-~/.cache}/tavoFramework/ instead of ./build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

program=tavoFrameworkTestFinal
programs=(tavoFrameworkTestFinal tavoFrameworkTest tavoFrameworkEditor tavoFrameworkCapture tavoFrameworkMakeShow)

# The source folder a build folder was configured for; empty when it is not configured.
configured_for() {
  sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true
}

# Whether files can be made in a folder (a real attempt: permissions alone do not tell for root or
# on a read-only file system).
writable() {
  local probe
  probe=$(mktemp -p "$1" .write-probe.XXXXXX 2>/dev/null) || return 1
  rm -f "$probe"
}

build=build
if [[ -x "$build/$program" ]]; then
  if [[ "$(configured_for "$build")" != "$here" ]]; then
    echo "run-show.sh: $build was built in $(configured_for "$build"); starting the show as built there" >&2
    exec "$build/$program" "$@"
  fi
  if ! writable "$build"; then
    echo "run-show.sh: $build cannot be written to; starting the show as built" >&2
    exec "$build/$program" "$@"
  fi
elif ! writable .; then
  build=${XDG_CACHE_HOME:-$HOME/.cache}/tavoFramework/build-$(printf '%s' "$here" | cksum | cut -d' ' -f1)
  echo "run-show.sh: this folder cannot be written to; building into $build" >&2
  mkdir -p "$build"
fi

if [[ -n "$(configured_for "$build")" && "$(configured_for "$build")" != "$here" ]]; then
  # Configured for another folder and never finished: its cache would refuse this one.
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
if [[ "$(configured_for "$build")" != "$here" ]]; then
  ./build.sh --packages-only --run
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_BENCHMARKS=OFF
fi
# Only what was built is shown: the "Built target" lines of the targets already up to date are not.
cmake --build "$build" -j"$(nproc)" --target "${programs[@]}" | sed -u '/^\[ *[0-9]*%\] Built target /d'
exec "$build/$program" "$@"
