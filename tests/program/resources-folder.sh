#!/usr/bin/env bash
# The show finds its resources folder wherever it is started: started from a folder without
# resources/, it takes the one above the build folder and plays with every file. A copy of the
# program where no resources folder exists names the folders it tried and ends with status 1.
source "$(dirname "$0")/show-common.bash"

# From a folder without resources/: build/../resources, and the show plays with all its files.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
start_show
launch_windowed
wait_line "^after gclrt start: " 60
sleep 1
expect_frames_drawn
if grep -E "^WARNING \((postprocessor|stagelight|promptalong)\): |^WARNING .*Veltrin" "$work/stderr"; then
  fail "started from another folder, a file of the show is missing"
fi
escape_ends_show

# A copy of the program with no resources folder anywhere it looks.
mkdir -p "$work/copy/bin" "$work/copy/start"
cp "$program" "$work/copy/bin/show"
copy=$(cd "$work/copy" && pwd -P)
cd "$copy/start"
program=$copy/bin/show
: >"$work/stderr"
start_show
wait_exit 5
[[ "$exit_status" != 0 ]] || fail "without resources: exit status 0"
expect_line "No resources folder found. Folders tried:"
for folder in "$copy/start/resources" "$copy/bin/resources" "$copy/resources"; do
  expect_line "  $folder"
done
expect_line not "INFO (trace): Trace started"
echo "PASS"
