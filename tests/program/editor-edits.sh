#!/usr/bin/env bash
# The editor program as an author uses it. It runs from a folder whose resources/ links to the
# real pictures but holds a sync file of this test and no music. First run: pick the controller
# "edited" in CONTROLLERS, add a key with a middle click on the curve, drag it later, give the
# interval after it a curve and ends with the buttons, save from WORKSPACE, end with Escape; the
# sync file, read by the show's own loader, then holds the new key and interval. Second run: add a
# key, Ctrl+Z, save: the file is unchanged. Neither run leaves a snapshot file in editor/.
source "$(dirname "$0")/editor-common.bash"

# Starts the editor, picks "640x480 (4:3)" without touching "fullscreen" and launches; then
# checks that the window is a window.
start_editor() {
  start_show
  local launcher
  launcher=$(wait_window "^$launcher_title\$")
  sleep 0.3
  click "$launcher" 90 105   # opens the list; the first entry lies at y 69
  click "$launcher" 60 69    # "640x480 (4:3)"
  click "$launcher" 97 37    # "launch"
  demo=$(wait_window "^\\*?oru\$")
  wait_line "^after gclrt start: " 60
  read -r _ _ width height < <(geometry "$demo")
  [[ "$width x $height" == "640 x 480" ]] || fail "the editor opened at $width x $height, not windowed at 640 x 480"
  sleep 1
}

end_editor() {
  press Escape
  wait_exit 30
  [[ "$exit_status" == 0 ]] || fail "exit status $exit_status"
  expect_line "INFO (trace): Trace stopped."
  local left
  left=$(find "$work/show/resources/editor" -name '*.dat')
  [[ -z "$left" ]] || fail "snapshot files left behind: $left"
}

cd "$work/show"

# ---- First run: add, drag, interval, save ----
start_editor
expect_title "oru" "at start"
pick_edited
point 0.5 0.3          # on the curve at 1052.5 s
button 2
expect_title "*oru" "after an edit"
point 0.5 0.23         # the new key's handle
xdotool mousedown 1
sleep 0.2
for x in 0.52 0.55 0.58 0.6; do point "$x" 0.23; done   # to 1263 s
xdotool mouseup 1
sleep 0.3
point 0.75 0.3         # the interval from the moved key to the key at 2000 s
button 1
point 0.61 0.595       # its bar stands at x 0.6, y 0.4: "smoothstep" (offset 0, 0.17)
button 1
point 0.65 0.655       # "zero to value" (offset 0.038, 0.23)
button 1
save
expect_title "oru" "after saving"
end_editor

keys=$("$build/tests/read-sync" "$sync") || fail "the saved sync file does not load"
echo "$keys" | grep '^edited' >&2
awk -F'\t' '$1 == "edited" { n++; t[n] = $2; v[n] = $3; c[n] = $4; e[n] = $5 }
  END {
    if (n != 3) { print "edited has " n " keys, not 3"; exit 1 }
    if (t[2] < 1262 || t[2] > 1264) { print "the new key is at " t[2] " s, not 1263"; exit 1 }
    # on the straight line from (100 s, 0.2) to (2000 s, 0.6) where it was added, at 1052.5 s
    if (v[2] < 0.3995 || v[2] > 0.4015) { print "the new key has value " v[2] ", not 0.4005"; exit 1 }
    if (c[2] != 2 || e[2] != 4) { print "its interval has curve " c[2] " and ends " e[2] ", not 2 and 4"; exit 1 }
    if (c[1] != 1 || e[1] != 1) { print "the interval before it changed: " c[1] " " e[1]; exit 1 }
  }' <<<"$keys" >"$work/check" || fail "$(cat "$work/check")"
grep -q $'^first\t0.0000\t0.5000' <<<"$keys" || fail "the controller \"first\" lost its key"

# ---- Second run: add, undo, save: nothing changes ----
cp "$sync" "$work/before.dat"
: >"$work/stderr"
start_editor
pick_edited
point 0.3 0.3
button 2
expect_title "*oru" "after an edit"
xdotool key ctrl+z
sleep 0.4
save
end_editor
cmp -s "$sync" "$work/before.dat" || fail "the file changed after an edit was undone and saved"
echo "PASS"
