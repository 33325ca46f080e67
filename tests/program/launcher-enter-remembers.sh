#!/usr/bin/env bash
# Enter in the launcher launches, like "launch"; the launcher is 320 pixels wide, room for its
# whole title. The choice (640x480 windowed) is remembered in $XDG_CONFIG_HOME, so on the next
# start Enter alone opens the same window; a damaged memory gives the defaults without a word.
source "$(dirname "$0")/launcher-common.bash"

memory=$XDG_CONFIG_HOME/tavoFramework/launcher.conf

# Starts the show, checks the launcher's width, presses Enter (after the clicks given as
# "x,y" arguments) and checks the demo window's client size; then ends the show with Escape.
launch_with_enter() {
  local expected=$1 launcher demo x y width height
  shift
  start_show
  launcher=$(wait_window "^$launcher_title\$")
  sleep 0.3
  read -r x y width height < <(geometry "$launcher")
  [[ "$width x $height" == "320 x 200" ]] || fail "launcher client area is $width x $height"
  for point in "$@"; do
    click "$launcher" "${point%,*}" "${point#*,}"
  done
  press Return
  demo=$(wait_window "^oru\$")
  read -r x y width height < <(geometry "$demo")
  [[ "$width x $height" == "$expected" ]] || fail "demo client area is $width x $height, not $expected"
  press Escape
  wait_exit 30
  [[ "$exit_status" == 0 ]] || fail "exit status $exit_status"
}

# First start: no memory yet. Untick "fullscreen", pick "640x480 (4:3)", Enter.
[[ ! -e "$memory" ]] || fail "a memory before the first start"
launch_with_enter "640 x 480" 20,160 90,105 60,69
grep -qx "resolution 640x480" "$memory" || fail "the memory lacks the resolution: $(cat "$memory")"
grep -qx "fullscreen 0" "$memory" || fail "the memory lacks the full-screen choice: $(cat "$memory")"

# Second start: Enter alone gives the remembered 640x480 window.
launch_with_enter "640 x 480"

# A damaged memory: the defaults (1680x1050 full screen), and nothing said about it.
printf 'resolution 640x480\nfullscreen sometimes\n' > "$memory"
start_show
launcher=$(wait_window "^$launcher_title\$")
sleep 0.3
press Return
demo=$(wait_window "^oru\$")
read -r x y width height < <(geometry "$demo")
[[ "$width x $height" == "1680 x 1050" ]] || fail "after a damaged memory the demo client area is $width x $height"
grep -qi "launcher" "$work/stderr" && fail "the damaged memory was reported: $(grep -i launcher "$work/stderr")"
press Escape
wait_exit 30
grep -qx "resolution 1680x1050" "$memory" || fail "the memory was not rewritten: $(cat "$memory")"
echo "PASS"
