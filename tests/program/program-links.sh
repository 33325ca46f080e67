#!/usr/bin/env bash
# What each program links: the show and editor programs load no FFmpeg library, the capture
# program and the show maker do; those two hold no launcher code (Dear ImGui is linked statically, so
# its code is looked for among the program's symbols), the show and editor programs do.
set -euo pipefail

build=$(cd "$1" && pwd)
failed=0

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# program, whether it loads FFmpeg, whether it holds the launcher
for row in "tavoFrameworkTest no yes" "tavoFrameworkTestFinal no yes" "tavoFrameworkEditor no yes" \
           "tavoFrameworkCapture yes no" "tavoFrameworkMakeShow yes no"; do
  read -r program ffmpeg launcher <<<"$row"
  file=$build/$program
  [[ -x "$file" ]] || { fail "$program is not built"; continue; }

  loaded=$(ldd "$file" | grep -oE '\blib(avformat|avcodec|swscale|swresample|avutil)\.so' | sort -u | tr '\n' ' ' || true)
  if [[ "$ffmpeg" == yes && -z "$loaded" ]]; then
    fail "$program loads no FFmpeg library"
  elif [[ "$ffmpeg" == no && -n "$loaded" ]]; then
    fail "$program loads FFmpeg: $loaded"
  fi

  symbols=$(nm -C "$file")
  for code in "ImGui::" "tavoFramework::Launcher::show"; do
    if grep -qF "$code" <<<"$symbols"; then holds=yes; else holds=no; fi
    [[ "$holds" == "$launcher" ]] || fail "$program: launcher code ($code) expected: $launcher, found: $holds"
  done
done

[[ "$failed" == 0 ]] || exit 1
echo "PASS"
