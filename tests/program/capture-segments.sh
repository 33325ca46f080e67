#!/usr/bin/env bash
# Three seconds at 320x180 and 30 frames per second, captured losslessly as three segments by
# tools/capture-segments.sh and joined, decode to the very pictures of one capture of the same
# range, and carry the very same sound packets; each segment is pictures only. A segment deleted
# after the join is all that a second run renders.
source "$(dirname "$0")/capture-common.bash"

segments=$work/segments
options=(--size 320x180 --fps 30 --from 40 --to 43 --quality 0)
tools/capture-segments.sh --capture "$capture" --segments 3 --jobs 2 --folder "$segments" "${options[@]}" \
  "$work/joined.mp4" 2>"$work/stderr" || fail "the segmented capture failed"
grep -q "3 segments of frames 1200 to 1290 at 30 per second, 3 to render" "$work/stderr" || fail "the plan"
grep -q "joined.mp4 holds 90 frames (3.000 s) from 3 segments" "$work/stderr" || fail "the join's closing line"
"$capture" "${options[@]}" "$work/one.mp4" 2>"$work/stderr" || fail "the one capture failed"

for file in "$segments"/segment-{1200-1230,1230-1260,1260-1290}.mp4; do
  [[ -f $file ]] || fail "no segment $file"
  [[ $(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$file") == video ]] ||
    fail "$file holds more than its pictures"
  [[ $(stream_entry "$file" v nb_read_frames) == 30 ]] || fail "$file does not hold 30 pictures"
done
! compgen -G "$work/joined.mp4*.partial" >/dev/null || fail "the join left its temporary file"

# Pictures decoded, compared frame by frame; the sound compared packet by packet.
pictures() { ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#' | awk -F, '{ print $2, $3, $NF }'; }
sound() { ffmpeg -v error -i "$1" -map 0:a -c copy -f data - | sha256sum; }
pictures "$work/one.mp4" >"$work/one.frames"
pictures "$work/joined.mp4" >"$work/joined.frames"
[[ $(wc -l <"$work/one.frames") == 90 ]] || fail "the one capture holds $(wc -l <"$work/one.frames") pictures"
diff -q "$work/one.frames" "$work/joined.frames" >/dev/null || fail "the joined pictures differ from the one capture's"
[[ $(sort -u -k3 "$work/joined.frames" | wc -l) -gt 30 ]] || fail "the pictures hardly change: nothing is compared"
[[ $(sound "$work/one.mp4") == $(sound "$work/joined.mp4") ]] || fail "the joined sound differs from the one capture's"
[[ $(stream_entry "$work/joined.mp4" v nb_read_frames) == 90 ]] || fail "the joined file holds not 90 pictures"
for type in v a; do
  expect_near "$(stream_entry "$work/joined.mp4" "$type" duration)" 3 0.0001 "length of stream $type"
  [[ $(stream_entry "$work/joined.mp4" "$type" duration) == $(stream_entry "$work/one.mp4" "$type" duration) ]] ||
    fail "the length of stream $type differs from the one capture's"
done
level=$(peak_level "$work/joined.mp4")
awk -v l="$level" 'BEGIN { exit !(l > -30) }' || fail "the song is missing from the joined sound (peak $level dB)"

# A run after a lost segment renders that one only, and joins the same file again.
rm "$segments/segment-1230-1260.mp4"
tools/capture-segments.sh --capture "$capture" --segments 3 --folder "$segments" "${options[@]}" \
  "$work/again.mp4" 2>"$work/stderr" || fail "the second run failed"
grep -q "3 segments of frames 1200 to 1290 at 30 per second, 1 to render" "$work/stderr" || fail "the second run's plan"
pictures "$work/again.mp4" | diff -q - "$work/one.frames" >/dev/null || fail "the second join's pictures differ"
echo "PASS"
