#!/usr/bin/env bash
# Installs the Debian packages the show and its tests need (only those missing), then configures
# and builds everything into ./build. Used by run-tests.sh; run-show.sh uses only the first step
# for the programs' own packages (--packages-only --run) and builds the programs itself. Safe to
# run again at any time.
set -euo pipefail
cd "$(dirname "$0")"

# What the programs need to be built and to run (run-show.sh installs only these).
run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libepoxy-dev libgl-dev libglu1-mesa-dev libdevil-dev
  libmpg123-dev libkissfft-dev libimgui-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libaubio-dev libebur128-dev libmp3lame-dev libpng-dev
  help2man
)
# What the tests, benchmarks, fuzz targets and the package's checks need besides.
test_packages=(
  libgtest-dev libbenchmark-dev lame ffmpeg
  xvfb xauth xdotool x11-utils imagemagick
  clang libclang-rt-14-dev llvm
  desktop-file-utils appstream lintian dpkg-dev
  slurm-wlm munge
)

packages=("${run_packages[@]}")
[[ "${1:-}" == --packages-only ]] && [[ "${2:-}" == --run ]] || packages+=("${test_packages[@]}")

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

[[ "${1:-}" == --packages-only ]] && exit 0

# Tests and benchmarks on, also in a ./build that run-show.sh configured without them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_BUILD_TESTS=ON -DTAVO_BUILD_BENCHMARKS=ON
cmake --build build -j"$(nproc)"
