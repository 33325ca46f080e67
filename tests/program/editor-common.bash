# Shared steps of the editor's whole-program tests (tests/program/editor-*.sh): the editor runs
# from a folder whose resources/ links to the real pictures but holds a sync file of the test
# ($sync: "first" with a key at 0 s, "edited" with keys at 100 and 2000 s) and no music, and is
# driven with the mouse in its unit space of a 640 x 480 window.
source "$(dirname "$0")/show-common.bash"
program=$build/tavoFrameworkEditor

repository=$(pwd)
mkdir -p "$work/show/resources"
cp -rs "$repository/resources/." "$work/show/resources/"
rm -f "$work/show/resources/data/demosynch.dat" "$work/show/resources/data/"*.mp3
sync="$work/show/resources/data/demosynch.dat"
"$build/tests/write-sync" "$sync" <<'KEYS' || fail "could not write the sync file"
0 0.5 first
100 0.2 edited
2000 0.6 edited
KEYS

# The 640 x 480 window letterboxes a 640 x 361 viewport 59 rows up from the bottom; the editor
# maps the mouse into it. Prints the client position of the editor's unit point ($1, $2).
at() {
  awk -v x="$1" -v y="$2" 'BEGIN { printf "%d %d", x * 640 + 0.5, 59 + (1 - y) * 361 + 0.5 }'
}
# Moves the mouse to the unit point ($1, $2) of the editor window $demo.
point() {
  local xy
  xy=$(at "$1" "$2")
  xdotool mousemove --window "$demo" ${xy% *} ${xy#* }
  sleep 0.25
}
button() {
  xdotool click "$1"
  sleep 0.4
}

# "CONTROLLERS" opens when its title is hovered; "edited" is its second row.
pick_edited() {
  point 0.35 0.955
  point 0.35 0.915
  button 1
}

# "WORKSPACE" opens when its title is hovered; "save" is its first row.
save() {
  point 0.05 0.955
  point 0.05 0.94
  button 1
}

expect_title() {
  local title
  title=$(xdotool getwindowname "$demo")
  [[ "$title" == "$1" ]] || fail "$2: the title is '$title', not '$1'"
}
