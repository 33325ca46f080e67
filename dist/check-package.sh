#!/usr/bin/env bash
# Checks the Debian package as an organiser gets it: builds it from a build folder (cpack -G DEB),
# installs it with apt-get, captures one second of the installed show with
# /usr/bin/tavoFrameworkCapture from /tmp, removes the package again, and runs lintian on it: an
# error fails the check, warnings are printed. Needs root, and takes minutes: CI runs it once,
# through ./run-tests.sh --package.
#   dist/check-package.sh [BUILD_FOLDER]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
fail() {
  echo "FAIL (package): $*" >&2
  exit 1
}
[[ $(id -u) == 0 ]] || fail "installing the package needs root"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/tavoframework_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || fail "cpack failed: $(tail -20 "$build/cpack.log")"
[[ -f "$deb" ]] || fail "cpack made no $deb"
echo "package: $deb ($(du -k "$deb" | cut -f1) kB)"
dpkg-deb -f "$deb" Depends

work=$(mktemp -d)
trap 'apt-get remove -y tavoframework >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/install.log" 2>&1 ||
  fail "apt-get install failed: $(tail -20 "$work/install.log")"
(cd /tmp && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy /usr/bin/tavoFrameworkCapture --size 320x180 --fps 30 --to 1 \
  "$work/one-second.mp4") 2>"$work/capture.log" || fail "the installed capture failed: $(tail -5 "$work/capture.log")"
grep -q "holds 30 frames" "$work/capture.log" || fail "the installed capture did not make 30 frames: $(tail -5 "$work/capture.log")"
echo "installed: /usr/bin/tavoFrameworkCapture made one second of the show from /tmp"
DEBIAN_FRONTEND=noninteractive apt-get remove -y tavoframework >"$work/remove.log" 2>&1 || fail "apt-get remove failed"
[[ ! -e /usr/bin/tavoFrameworkCapture && ! -e /usr/share/tavoFramework ]] || fail "files left after the package was removed"

lintian "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q "^E: " "$work/lintian.log" || fail "lintian reports errors"
echo "lintian: no errors, $(grep -c "^W: " "$work/lintian.log" || true) warnings"
echo "PASS (package)"
