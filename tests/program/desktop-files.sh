#!/usr/bin/env bash
# The desktop entries and AppStream metainfo pass their validators, every icon a desktop entry
# names exists as an SVG and in each PNG size, and the icons are what tools/make_icons makes.
set -euo pipefail
dist=$(cd "$(dirname "$0")/../../dist" && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for entry in "$dist"/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [[ -f "$dist/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "no SVG icon $icon"
  for size in 16 32 48 64 128 256; do
    file=$dist/icons/hicolor/${size}x$size/apps/$icon.png
    [[ "$(identify -format '%wx%h' "$file" 2>/dev/null)" == "${size}x$size" ]] || fail "no $size pixel icon $icon"
  done
  metainfo=$dist/$(basename "$entry" .desktop).metainfo.xml
  grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
    fail "$metainfo does not launch $(basename "$entry")"
done
appstreamcli validate --no-net "$dist"/*.metainfo.xml || fail "appstreamcli refuses the metainfo"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1/tools/make_icons" "$work" || fail "make_icons failed"
diff -r "$work/hicolor" "$dist/icons/hicolor" || fail "the committed icons are not what tools/make_icons makes"
echo "PASS"
