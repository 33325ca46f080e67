#!/usr/bin/env bash
# --window --size 640x480 opens the show at that size without the launcher; --start 60 begins the
# show at 60 s: the first syllable the prompter reports is the one sung at 60 s ("81, . We"), and
# the music plays in step with the clock (the Enter read-out); the title comes back when Enter and
# F10 are let go. A size and a mode also skip the
# launcher: --fullscreen --size 800x600 opens an 800 x 600 full-screen window.
source "$(dirname "$0")/show-common.bash"

start_show --window --size 640x480 --start 60
demo=$(wait_window "^oru\$")
[[ -z "$(xdotool search --onlyvisible --name "^$launcher_title\$" 2>/dev/null || true)" ]] ||
  fail "the launcher was shown"
read -r x y width height < <(geometry "$demo")
[[ "$width x $height" == "640 x 480" ]] || fail "demo client area is $width x $height"
wait_line "^after gclrt start: " 60
wait_line "^[0-9]+, \." 2
first=$(grep -m1 -E "^[0-9]+, \." "$work/stderr")
[[ "$first" == "81, . We" ]] || fail "the first syllable reported is '$first', not the one at 60 s"
xdotool keydown Return
sleep 0.6
title=$(xdotool getwindowname "$demo")
xdotool keyup Return
[[ "$title" =~ ^latency:\ (-?[0-9.]+)$ ]] || fail "while Enter is held the title is '$title'"
awk -v l="${BASH_REMATCH[1]}" 'BEGIN { exit !(l < 0.2 && l > -0.2) }' ||
  fail "the music is ${BASH_REMATCH[1]} s away from the show clock"
# The read-outs give the title back when their key is let go.
sleep 0.5
title=$(xdotool getwindowname "$demo")
[[ "$title" == "oru" ]] || fail "after Enter was let go the title is '$title', not 'oru'"
xdotool keydown F10
sleep 1.2
title=$(xdotool getwindowname "$demo")
xdotool keyup F10
[[ "$title" =~ ^FPS:\ +[0-9]+$ ]] || fail "while F10 is held the title is '$title'"
sleep 0.5
title=$(xdotool getwindowname "$demo")
[[ "$title" == "oru" ]] || fail "after F10 was let go the title is '$title', not 'oru'"
escape_ends_show

start_show --fullscreen --size 800x600
demo=$(wait_window "^oru\$")
read -r x y width height < <(geometry "$demo")
[[ "$width x $height" == "800 x 600" ]] || fail "full-screen demo client area is $width x $height"
[[ -z "$(xdotool search --onlyvisible --name "^$launcher_title\$" 2>/dev/null || true)" ]] ||
  fail "the launcher was shown"
wait_line "^after gclrt start: " 60
escape_ends_show
echo "PASS"
