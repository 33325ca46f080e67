#!/usr/bin/env bash
# The editor keeps an author's unsaved work, and two editors on one sync file do not overwrite
# each other. First run, started 5 s before the show's end: an edit, then the end passes; the
# editor still runs, holding a still picture, and SIGTERM leaves a recovery file that the show's
# loader reads back with the edit, the sync file untouched. Second run: standard error names the
# waiting recovery file; WORKSPACE > recover and save put its edit into the sync file and delete
# it. A second editor started meanwhile is read-only: it names the first one's process, its save
# is refused, and its close box keeps its own edit in a recovery file of its own. SIGHUP then ends
# the first editor the same way, keeping the edit made after its save.
source "$(dirname "$0")/editor-common.bash"

# Starts an editor windowed at 640 x 480 at the top left of the screen with the extra arguments;
# sets demo to its window and waits until it plays.
start_windowed() {
  start_show --window --size 640x480 "$@"
  demo=$(wait_window "^\\*?oru\$")
  xdotool windowmove "$demo" 0 0
  wait_line "^after gclrt start: " 60
  sleep 1
}

# The recovery file named by the latest such line of the standard error in file $1.
recovery_named() {
  sed -n 's/^WARNING (editor): Unsaved edits were written to \(.*\); WORKSPACE > recover in the editor loads them$/\1/p' "$1" |
    tail -1
}

# Fails unless the sync file $1, read by the show's loader, holds keys of "edited" at the whole
# seconds $2 (e.g. "100 1052 2000"); $3 names the case.
expect_edited() {
  local keys times
  keys=$("$build/tests/read-sync" "$1") || fail "$3: $1 does not load"
  times=$(awk -F'\t' '$1 == "edited" { printf "%s%d", n++ ? " " : "", $2 }' <<<"$keys")
  [[ "$times" == "$2" ]] || fail "$3: \"edited\" has keys at '$times', not '$2'"
}

# Adds a key to "edited" on its curve at the unit x $1 (time x * 2105 s).
add_key() {
  point "$1" 0.3
  button 2
  expect_title "*oru" "after adding a key at x $1"
}

cd "$work/show"
resources=$work/show/resources
cp "$sync" "$work/original.dat"

# ---- First run: the end holds; SIGTERM keeps the edit ----
start_windowed --start 2100
pick_edited
add_key 0.5
sleep 6  # past 2105 s
kill -0 "$show_pid" 2>/dev/null || fail "the editor ended at the show's end"
expect_title "*oru" "past the end"
# While the show plays, the clock read-out at the top right changes from frame to frame.
point 0.9 0.6  # away from the timeline: nothing under the mouse changes
screenshot "$demo" "$work/held-1.png"
sleep 1
screenshot "$demo" "$work/held-2.png"
[[ $(picture_difference "$work/held-1.png" "$work/held-2.png") == 0 ]] || fail "the show did not hold still at its end"
kill -TERM "$show_pid"
wait_exit 10
[[ "$exit_status" == 0 ]] || fail "SIGTERM: exit status $exit_status"
first_recovery=$(recovery_named "$work/stderr")
[[ "$first_recovery" == "$resources/editor/recovery--"*.dat ]] || fail "SIGTERM: no recovery file named in the editor folder"
expect_edited "$first_recovery" "100 1052 2000" "the recovery file after SIGTERM"
cmp -s "$sync" "$work/original.dat" || fail "SIGTERM: the sync file was touched"
echo "past the end: still running, picture held; SIGTERM: $first_recovery"

# ---- Second run: told of the recovery file, recovers it and saves ----
: >"$work/stderr"
start_windowed
first_pid=$show_pid
first=$demo
expect_line "WARNING (editor): editor/${first_recovery##*/} holds unsaved edits of an earlier run; WORKSPACE > recover loads them"
point 0.05 0.955  # "WORKSPACE"; "recover" is its seventh row
point 0.05 0.815
button 1
expect_title "*oru" "after recover"
save
expect_title "oru" "after saving the recovered edit"
expect_edited "$sync" "100 1052 2000" "the sync file saved after recover"
[[ ! -e "$first_recovery" ]] || fail "the recovery file stays after its edit was saved"
cp "$sync" "$work/first-save.dat"

# ---- A second editor on the same folder is read-only ----
"$program" --window --size 640x480 2>"$work/stderr-second" &
second_pid=$!
trap 'kill -KILL "$second_pid" 2>/dev/null || true; if [[ -n "$show_pid" ]]; then kill -KILL "$show_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
second=
for _ in $(seq 200); do
  second=$(xdotool search --all --onlyvisible --pid "$second_pid" --name '^\*?oru$' 2>/dev/null | head -1 || true)
  [[ -n "$second" ]] && break
  sleep 0.1
done
[[ -n "$second" ]] || fail "the second editor shows no window"
xdotool windowmove "$second" 700 0
for _ in $(seq 600); do
  grep -q "^after gclrt start: " "$work/stderr-second" && break
  kill -0 "$second_pid" 2>/dev/null || fail "the second editor ended: $(cat "$work/stderr-second")"
  sleep 0.1
done
sleep 1
grep -qxF "WARNING (editor): data/demosynch.dat is being edited by another editor (process $first_pid): this editor is read-only, every save is refused" \
  "$work/stderr-second" || fail "the second editor does not name the first: $(cat "$work/stderr-second")"
demo=$second
pick_edited
add_key 0.7
save
cmp -s "$sync" "$work/first-save.dat" || fail "the second editor saved over the first one's save"
expect_title "*oru" "the second editor after its refused save"
close_box "$second"
for _ in $(seq 100); do
  kill -0 "$second_pid" 2>/dev/null || break
  sleep 0.1
done
second_status=0
wait "$second_pid" || second_status=$?
[[ "$second_status" == 0 ]] || fail "the second editor's close box: exit status $second_status"
second_recovery=$(recovery_named "$work/stderr-second")
[[ -n "$second_recovery" ]] || fail "the second editor's close box kept no recovery file: $(cat "$work/stderr-second")"
expect_edited "$second_recovery" "100 1052 1473 2000" "the second editor's recovery file"
echo "second editor: read-only, save refused, close box kept $second_recovery"

# ---- SIGHUP ends the first editor, keeping the edit made after its save ----
demo=$first
pick_edited
add_key 0.3
kill -HUP "$first_pid"
wait_exit 10
[[ "$exit_status" == 0 ]] || fail "SIGHUP: exit status $exit_status"
hup_recovery=$(recovery_named "$work/stderr")
[[ -n "$hup_recovery" && "$hup_recovery" != "$second_recovery" ]] || fail "SIGHUP: no recovery file of its own"
expect_edited "$hup_recovery" "100 631 1052 2000" "the recovery file after SIGHUP"
expect_edited "$sync" "100 1052 2000" "the sync file after both editors ended"
left=$(find "$resources/editor" "$resources/data" -name '--*' -o -name '*.lock')
[[ -z "$left" ]] || fail "snapshot or lock files left behind: $left"
echo "SIGHUP: $hup_recovery"
echo "PASS"
