#!/usr/bin/env bash
# Damaged and missing files, met as a user meets them. The show runs from a folder whose resources/
# links to the real files, with some replaced:
# 1. the loading picture and the stage lights' beam picture each carry a text chunk whose length
#    runs 1 MB past the end of the file (such a file used to keep the picture decoder spinning on
#    the loading screen for good): each is named in a WARNING, the show loads past them, plays
#    and ends on Escape;
# 2. without the loading picture and without the sync file, each is named in a WARNING, and the
#    show plays and ends on Escape all the same;
# 3. with the sync file a FIFO nobody writes to (it used to hold the show before its window, deaf
#    to signals) and the time codes a link to /dev/zero (read without end), each is refused in one
#    WARNING, and the show plays and ends on Escape.
# Files are named as the system names them, with '/' between folders.
source "$(dirname "$0")/show-common.bash"

repository=$(pwd)

# Copies picture $1 to $2 with a tEXt chunk claiming 1 MB of data put right after its IHDR chunk.
damage_picture() {
  rm -f "$2"
  { head -c 33 "$1"; printf '\x00\x10\x00\x00tEXtComment\x00damaged\x00\x00\x00\x00'; tail -c +34 "$1"; } >"$2"
}

# Makes $work/show/resources a linked copy of the repository's resources and enters $work/show.
prepare_show_folder() {
  rm -rf "$work/show"
  mkdir -p "$work/show/resources"
  cp -rs "$repository/resources/." "$work/show/resources/"
  cd "$work/show"
}

# Launches the show, lets it play, checks frames are drawn, ends it with Escape.
play_and_escape() {
  start_show
  launch_windowed
  wait_line "^after gclrt start: " 60
  sleep 1
  expect_frames_drawn
  escape_ends_show
}

# Fails unless exactly one WARNING line names $1 and holds the text $2.
expect_one_warning() {
  local count
  count=$(grep -E "^WARNING " "$work/stderr" | grep -F -- "$1" | grep -cF -- "$2" || true)
  [[ "$count" == 1 ]] || fail "$count WARNING lines name '$1' with '$2', not 1"
}

# Fails unless exactly one WARNING line names the file $1 at all.
expect_named_once() {
  local count
  count=$(grep -E "^WARNING " "$work/stderr" | grep -cF -- "$1" || true)
  [[ "$count" == 1 ]] || fail "$count WARNING lines name '$1', not 1"
}

prepare_show_folder
damage_picture "$repository/resources/data/textures/loading.png" resources/data/textures/loading.png
damage_picture "$repository/resources/flare1.png" resources/flare1.png
play_and_escape
expect_one_warning 'data/textures/loading.png is not loaded' 'chunk tEXt at byte 33 claims 1048576 data bytes'
expect_one_warning 'flare1.png is not loaded' 'chunk tEXt at byte 33 claims 1048576 data bytes'
expect_named_once 'data/textures/loading.png'
expect_named_once 'flare1.png'
cd "$repository"

prepare_show_folder
rm -f resources/data/textures/loading.png resources/data/demosynch.dat
play_and_escape
expect_one_warning 'unable to load file: data/textures/loading.png' 'the loading frames stay black'
expect_one_warning 'unable to load file: data/demosynch.dat' 'every controller starts at 0'
cd "$repository"

prepare_show_folder
rm -f resources/data/demosynch.dat resources/karaoke/mytirrel_timecode.txt
mkfifo resources/data/demosynch.dat
ln -s /dev/zero resources/karaoke/mytirrel_timecode.txt
play_and_escape
expect_one_warning 'data/demosynch.dat' 'is not a regular file (a FIFO)'
expect_named_once 'data/demosynch.dat'
expect_one_warning 'karaoke/mytirrel_timecode.txt' 'is not a regular file (a character device)'
expect_named_once 'karaoke/mytirrel_timecode.txt'
cd "$repository"
echo "PASS"
