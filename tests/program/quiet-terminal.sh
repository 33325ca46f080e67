#!/usr/bin/env bash
# A plain start prints nothing on standard error but warnings: no loading notes, no dot positions,
# no syllables as they are sung, no INFO trace lines. --debug (as TAVO_DEBUG=1, which the other
# whole-program tests set) brings them all back.
source "$(dirname "$0")/show-common.bash"
unset TAVO_DEBUG

# Begins at 60 s, where syllables are sung at once, and plays a few seconds of them.
start_show --window --size 640x480 --start 60
demo=$(wait_window "^oru\$")
# Nothing on standard error tells when loading ends: F10's frame count does, once it counts.
drawn=0
for _ in $(seq 30); do
  # The read-out replaces the title only while F10 is held.
  xdotool keydown F10
  sleep 1
  title=$(xdotool getwindowname "$demo")
  xdotool keyup F10
  [[ "$title" =~ ^FPS:\ \ ([1-9][0-9]*)$ ]] && { drawn=1; break; }
done
((drawn)) || fail "the show drew no frames in 30 seconds"
sleep 2
press Escape
wait_exit 30
[[ "$exit_status" == 0 ]] || fail "exit status $exit_status"
others=$(grep -vE '^(WARNING|ERROR|CRITICAL) \([^)]*\): ' "$work/stderr" || true)
[[ -z "$others" ]] || fail "a plain start printed more than warnings: $(head -5 <<<"$others")"
echo "plain start: $(wc -l <"$work/stderr") lines on standard error, all warnings"

start_show --window --size 640x480 --start 60 --debug
demo=$(wait_window "^oru\$")
wait_line "^pushing stagelight$" 30
wait_line "^line: [0-9]+, dots per line: [0-9]+$" 30
wait_line "^after gclrt start: " 60
wait_line "^[0-9]+, \." 5
escape_ends_show
echo "--debug: loading notes, syllables and INFO trace lines on standard error ($(wc -l <"$work/stderr") lines)"
echo "PASS"
