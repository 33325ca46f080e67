#!/usr/bin/env bash
# The editor program picks up files changed on disk while it runs, all in one run of the editor
# (from a folder whose resources/ links to the real pictures, with a sync file of this test that
# lights the stage lights, and no music). Files are replaced as tools save them: written beside,
# then renamed into place.
#   1. flare1.png replaced by a plain green picture: a screenshot within a second shows green beams;
#   2. a damaged PNG renamed into its place: one WARNING names it and its fault, the beams stay green;
#   3. the sync file replaced while no edit is unsaved: the lights go out and the curve of the
#      selected controller ("stagelight") drops from 1 to 0;
#   4. an edit (a key added to "rotate stagelight"), then the sync file replaced again: nothing reloads (the lights stay out), a WARNING
#      and the notice say so, and a save writes the edit over the replaced file.
source "$(dirname "$0")/editor-common.bash"

write_sync() {
  "$build/tests/write-sync" "$1" || fail "could not write the sync file $1"
}
# Replaces resources file $2 by file $1 as a tool saves: a copy beside it, renamed over it.
replace() {
  cp "$1" "$work/show/resources/$2.new~"
  mv "$work/show/resources/$2.new~" "$work/show/resources/$2"
}
# Prints the mean of red, green and blue (0 to 255) of a rectangle of a screenshot: $1 screenshot,
# $2 $3 position, $4 $5 size.
mean_colour() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -format \
    "%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]\n" info:
}
# The picture above the editor: the upper 0.55 of the 640 x 361 viewport that starts at row 60.
beams() {
  mean_colour "$1" 0 60 640 190
}
# Whether the beams' mean colour "$1 $2 $3" is green: green is their strongest part, and its share
# of the whole is at least 10 points above the share it had at the start ($green_at_start). The
# lights move and take colours of their own, which the green flare is multiplied by, so how much
# green a screenshot holds depends on where the beams stand when it is taken.
is_green() {
  local r=$1 g=$2 b=$3
  ((g > r && g > b && 100 * g / (r + g + b + 1) >= green_at_start + 10))
}
# Fails unless standard error holds exactly $1 lines matching the extended pattern $2 ($3 names them).
expect_count() {
  local count
  count=$(grep -cE "$2" "$work/stderr" || true)
  [[ "$count" == "$1" ]] || fail "$3: $count lines match '$2', not $1"
}

write_sync "$sync" <<'KEYS'
0 1 stagelight
0 1 rotate stagelight
0 1 change stagelight
0 0.5 first
100 0.2 edited
2000 0.6 edited
KEYS

cd "$work/show"
start_show --window --size 640x480
demo=$(wait_window "^\\*?oru\$")
wait_line "^after gclrt start: " 60
sleep 1
screenshot "$demo" "$work/lit.png"
read -r r g b < <(beams "$work/lit.png")
echo "lit at the start: mean colour $r $g $b"
(( r + g + b > 30 )) || fail "the stage lights are not lit at the start: mean colour $r $g $b"
green_at_start=$((100 * g / (r + g + b + 1)))
(( g <= r + 10 || g <= b + 10 )) || fail "the beams are green before the green flare: mean colour $r $g $b"

# ---- 1. A picture replaced: on screen within a second ----
convert -size 256x256 xc:'#00ff00' PNG24:"$work/green.png"
replace "$work/green.png" flare1.png
replaced=$(date +%s.%N)
# One screenshot, taken 0.4 s after the rename (the reload takes about 0.12 s, the frame 1/60 s);
# the time it is taken at is checked, as a loaded machine may be slow to start it.
sleep 0.4
taken=$(awk -v t="$replaced" -v now="$(date +%s.%N)" 'BEGIN { printf "%.2f", now - t }')
screenshot "$demo" "$work/green-shot.png"
awk -v taken="$taken" 'BEGIN { exit !(taken < 1) }' || fail "the screenshot was taken only $taken s after the rename"
read -r r g b < <(beams "$work/green-shot.png")
is_green "$r" "$g" "$b" || fail "the screenshot $taken s after the rename does not show the green flare: mean colour $r $g $b"
echo "the green flare is on screen in a screenshot taken $taken s after the rename: mean colour $r $g $b"

# ---- 2. A damaged picture: one WARNING, the loaded picture stays ----
head -c 300 "$work/green.png" >"$work/damaged.png"
replace "$work/damaged.png" flare1.png
sleep 1
expect_count 1 '^WARNING \(textureManager\): flare1\.png is not loaded: ' "the damaged flare1.png"
grep -E '^WARNING \(textureManager\): flare1\.png' "$work/stderr" >&2
screenshot "$demo" "$work/damaged-shot.png"
read -r r g b < <(beams "$work/damaged-shot.png")
is_green "$r" "$g" "$b" || fail "the green flare is gone after a damaged one was written: mean colour $r $g $b"

# ---- 3. The sync file replaced while no edit is unsaved: picture and curve follow ----
# The selected controller is the first of the file, "stagelight": its curve, at value 1 along the
# top of the curve band (unit y 0.40, row 276), drops to 0 (unit y 0.25, row 330).
curve_rows() {
  local shot=$1
  echo "$(mean_colour "$shot" 200 274 240 5 | awk '{print $1 + $2 + $3}') $(mean_colour "$shot" 200 328 240 5 | awk '{print $1 + $2 + $3}')"
}
read -r top_before bottom_before < <(curve_rows "$work/damaged-shot.png")
write_sync "$work/dark.dat" <<'KEYS'
0 0 stagelight
0 1 rotate stagelight
0 1 change stagelight
0 0.5 first
100 0.2 edited
2000 0.6 edited
KEYS
replace "$work/dark.dat" data/demosynch.dat
wait_line "^INFO \(editor\): data/demosynch\.dat reloaded" 5
sleep 0.5
screenshot "$demo" "$work/dark-shot.png"
read -r r g b < <(beams "$work/dark-shot.png")
(( r + g + b < 15 )) || fail "the lights stay lit after the sync file turned them off: mean colour $r $g $b"
read -r top_after bottom_after < <(curve_rows "$work/dark-shot.png")
(( top_after < top_before && bottom_after > bottom_before )) ||
  fail "the curve did not drop from the top of its band to the bottom: rows at 1 $top_before -> $top_after, at 0 $bottom_before -> $bottom_after"
expect_title "oru" "after the sync file was reloaded"

# ---- 4. With an unsaved edit: nothing reloads, the notice shows, a save keeps the edit ----
pick_edited            # the second row of CONTROLLERS: "rotate stagelight" here
point 0.5 0.3          # in its curve band at 1052.5 s
button 2
expect_title "*oru" "after an edit"
write_sync "$work/lit-again.dat" <<'KEYS'
0 1 stagelight
0 1 rotate stagelight
0 1 change stagelight
0 0.9 first
KEYS
replace "$work/lit-again.dat" data/demosynch.dat
wait_line "^WARNING \(editor\): data/demosynch\.dat changed on disk while this editor holds unsaved edits" 5
sleep 0.5
screenshot "$demo" "$work/notice-shot.png"
read -r r g b < <(beams "$work/notice-shot.png")
# Dark, as before the edit: the lit stage measures 50 to 60, the key's read-out beside the pointer
# adds a little grey.
(( r + g + b < 25 )) || fail "the sync file was reloaded over an unsaved edit: the lights came on ($r $g $b)"
# The notice is drawn in red in the status line at the top right (unit y 0.775, row 140).
read -r r g b < <(mean_colour "$work/notice-shot.png" 300 134 340 12)
(( r > g + 5 && r > b + 5 )) || fail "no red notice in the status line: mean colour $r $g $b"
expect_count 1 "^INFO \(editor\): data/demosynch\.dat reloaded" "reloads of the sync file"
save
expect_title "oru" "after saving"
keys=$("$build/tests/read-sync" "$sync") || fail "the saved sync file does not load"
grep -q $'^rotate stagelight\t1052.5000\t' <<<"$keys" || fail "the save lost the edit: $keys"
grep -q $'^stagelight\t0.0000\t0.0000' <<<"$keys" && grep -q $'^first\t0.0000\t0.5000' <<<"$keys" ||
  fail "the save did not write the editor's controllers over the replaced file: $keys"

press Escape
wait_exit 30
[[ "$exit_status" == 0 ]] || fail "exit status $exit_status"
expect_line "INFO (trace): Trace stopped."
echo "PASS"
