#!/usr/bin/env bash
# Without the music file or a picture the capture goes on as the show does: a WARNING names each
# missing file, and the video is made without it (silent without the music).
source "$(dirname "$0")/capture-common.bash"

cp -r resources "$work/resources"
rm "$work/resources/data/Veltrin - Say My Tirrel.mp3" "$work/resources/flare1.png"
video=$work/without.mp4
"$capture" --resources "$work/resources" --size 128x72 --fps 10 --from 30 --to 31 "$video" 2>"$work/stderr" ||
  fail "the capture failed"
grep -q '^WARNING (sound): .*Veltrin - Say My Tirrel.mp3' "$work/stderr" || fail "no WARNING names the music"
grep -q '^WARNING (stagelight): .*flare1.png' "$work/stderr" || fail "no WARNING names the picture"
[[ $(stream_entry "$video" v nb_read_frames) == 10 ]] || fail "not 10 pictures"
expect_near "$(stream_entry "$video" a duration)" 1 0.1 "length of the silent sound track"
level=$(peak_level "$video")
awk -v l="$level" 'BEGIN { exit !(l < -80) }' || fail "the sound track is not silent (peak $level dB)"
echo "PASS"
