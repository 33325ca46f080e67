#!/usr/bin/env bash
# The editor's authoring tools in one run of the editor program, with the show's music (the editor
# opens on its length). A zoom drag is released left of the window, then keys are added with
# middle clicks: the view stays intact and every key lies within the show. Two keys of "edited"
# are copied (Ctrl+C) and pasted (Ctrl+V) into "first" at a later playhead. With snapping on (G)
# a middle click lands exactly on a bar. A loop of about 2 s (I and O at the playhead) is played
# for 6 s in record mode with Space pressed every half second: every recorded key lies in the
# loop. The saved file is checked with the show's own loader.
source "$(dirname "$0")/editor-common.bash"

cd "$work/show"
ln -s "$repository/resources/data/Veltrin - Say My Tirrel.mp3" resources/data/

start_show --window --size 640x480
demo=$(wait_window "^\\*?oru\$")
xdotool windowmove "$demo" 200 60   # room on the left for a drag released outside
wait_line "^after gclrt start: " 60
sleep 1
point 0.945 0.89; button 1   # pause
pick_edited

# ---- A zoom drag from the middle released left of the window, keys added ----
point 0.5 0.1
xdotool mousedown 1
sleep 0.2
point 0.2 0.1
eval "$(xdotool getwindowgeometry --shell "$demo")"   # X and Y: the window's place on the screen
xdotool mousemove $((X - 150)) $((Y + 300))   # left of the window
sleep 0.3
xdotool mouseup 1
sleep 0.4
point 0.25 0.3; button 2     # a quarter of the zoomed view
point 0.6 0.3; button 2
expect_title "*oru" "after adding keys"

# ---- Copy the two keys, paste them into "first" at a later playhead ----
xdotool keydown ctrl
point 0.25 0.23; button 1
point 0.6 0.23; button 1
xdotool key c
xdotool keyup ctrl
sleep 0.3
point 0.35 0.955; point 0.35 0.935; button 1   # "first", the first row of CONTROLLERS
xdotool keydown Tab; point 0.7 0.3; button 1; xdotool keyup Tab
xdotool key ctrl+v
sleep 0.3

# ---- Snapping: a middle click near a bar lands on it ----
pick_edited
xdotool key g
point 0.45 0.3; button 2

# ---- A loop of about 2 s, played for 6 s in record mode ----
xdotool key g                               # snapping off again: recorded keys stay where played
point 0.35 0.955; point 0.35 0.935; button 1   # record into "first"
xdotool keydown Tab; point 0.5 0.3; button 1; xdotool keyup Tab
xdotool key i
loop_x=$(awk 'BEGIN { printf "%.6f", 0.5 + 12 / 640 }')
xdotool keydown Tab; point "$loop_x" 0.3; button 1; xdotool keyup Tab
xdotool key o
point 0.978 0.89; button 1   # record mode
point 0.91 0.89; button 1    # play
for _ in $(seq 12); do
  xdotool key space
  sleep 0.5
done
point 0.945 0.89; button 1   # pause
point 0.978 0.89; button 1   # record mode off
save
expect_title "oru" "after saving"
press Escape
wait_exit 30
[[ "$exit_status" == 0 ]] || fail "exit status $exit_status"

keys=$("$build/tests/read-sync" "$sync") || fail "the saved file does not load"
echo "$keys"
awk -F'\t' -v presses=12 '
  $2 < 0 || $2 > 2105 { print "a key lies outside the show: " $0; bad = 1 }
  $1 == "edited" && $2 != 100 && $2 != 2000 { e[ne++] = $2; ev[$2] = $3; ec[$2] = $4; ee[$2] = $5 }
  $1 == "first" && $2 != 0 { f[nf++] = $2; fv[nf - 1] = $3; fc[nf - 1] = $4; fe[nf - 1] = $5 }
  END {
    if (bad) exit 1
    # "edited": the quarter key t1 (unsnapped), the snapped one on an even second, the key at 0.6.
    if (ne != 3) { print "edited holds " ne " new keys, not 3"; exit 1 }
    t1 = e[0]; snapped = e[1]; t2 = e[2]
    span = 4 * t1                          # the zoomed view: t1 lies at a quarter of it
    if (span < 100 || span > 120) { print "the zoomed view spans " span " s, not half the music"; exit 1 }
    if (t2 < 0.6 * span - 0.2 || t2 > 0.6 * span + 0.2) { print "the key at x 0.6 is at " t2 " s"; exit 1 }
    if (snapped != int(snapped) || snapped % 2 != 0) { print "the snapped key is at " snapped " s, not on a bar"; exit 1 }
    if (snapped < 0.45 * span - 1.01 || snapped > 0.45 * span + 1.01) { print "the snapped key is at " snapped " s"; exit 1 }
    # "first": the two pasted keys at the playhead (0.7 of the view), then the recorded ones.
    if (nf < 2 + presses - 3) { print "first holds " nf " keys after 0 s, not 2 pasted and " presses " recorded"; exit 1 }
    loopFrom = 0.5 * span; loopTo = (0.5 + 12 / 640) * span
    r = 0
    for (i = 0; i < nf; ++i) {
      if (f[i] >= loopFrom - 0.3 && f[i] <= loopTo + 0.3) { ++r; continue }
      p[np++] = i
    }
    # Presses that reach a slow frame together (the sanitized build) are recorded at the time of
    # that frame, as one key; most must still be there, all of them inside the loop.
    if (r < presses - 3 || r > presses) { print r " recorded keys lie in the loop " loopFrom " to " loopTo " s, not " presses; exit 1 }
    if (np != 2) { print np " keys of first lie outside the loop, not the 2 pasted"; exit 1 }
    a = p[0]; b = p[1]
    if (f[a] < 0.7 * span - 0.2 || f[a] > 0.7 * span + 0.2) { print "pasted at " f[a] " s, not at the playhead"; exit 1 }
    d = (f[b] - f[a]) - (t2 - t1)
    if (d < -0.002 || d > 0.002) { print "pasted keys " f[b] - f[a] " s apart, copied " t2 - t1; exit 1 }
    if (fv[a] != ev[t1] || fv[b] != ev[t2]) { print "pasted values " fv[a] ", " fv[b] " differ from " ev[t1] ", " ev[t2]; exit 1 }
    if (fc[a] != ec[t1] || fe[a] != ee[t1]) { print "the first pasted key has another interval"; exit 1 }
  }' <<<"$keys" || fail "the saved file"
echo "zoom released outside, snapped key, copy and paste, a loop played in record mode: as made"
