#!/usr/bin/env bash
# Two seconds captured at 320x180 and 30 frames per second give an MP4 file of 60 H.264 yuv420p
# pictures of that size and an AAC track as long, starting together; a picture in it is the still
# that render_stills draws at the same show time, up to the codec's loss. Two captures to one name
# each write a file of their own: each reports what it wrote, and the last to finish keeps the name.
source "$(dirname "$0")/capture-common.bash"

video=$work/two-seconds.mp4
"$capture" --size 320x180 --fps 30 --from 30 --to 32 "$video" 2>"$work/stderr" || fail "the capture failed"
[[ -f "$video" ]] || fail "no file"
! compgen -G "$video*.partial" >/dev/null || fail "the temporary file is left"
grep -q "holds 60 frames" "$work/stderr" || fail "no closing line"

[[ $(stream_entry "$video" v codec_name,pix_fmt,width,height) == "h264,320,180,yuv420p" ]] ||
  fail "video stream: $(stream_entry "$video" v codec_name,pix_fmt,width,height)"
[[ $(stream_entry "$video" v nb_read_frames) == 60 ]] || fail "$(stream_entry "$video" v nb_read_frames) pictures"
[[ $(stream_entry "$video" a codec_name,sample_rate,channels) == "aac,44100,2" ]] ||
  fail "sound stream: $(stream_entry "$video" a codec_name,sample_rate,channels)"
expect_near "$(stream_entry "$video" a duration)" 2 0.0334 "sound length"
expect_near "$(stream_entry "$video" a start_time)" "$(stream_entry "$video" v start_time)" 0.0334 "start of the sound"
level=$(peak_level "$video")
awk -v l="$level" 'BEGIN { exit !(l > -20) }' || fail "the song is missing from the sound track (peak $level dB)"

# A clip that starts in the loudest part of the song: AAC's ringing around the sudden start once
# took the decoded sound past full scale (the song itself peaks at -1.1 dBFS). It stays below.
loud=$work/loud.mp4
"$capture" --size 64x64 --fps 10 --from 150 --to 151 "$loud" 2>"$work/stderr" || fail "the loud capture failed"
level=$(peak_level "$loud")
echo "decoded peak of the clip from 150 s: $level dBFS"
awk -v l="$level" 'BEGIN { exit !(l < -0.5 && l > -12) }' || fail "the decoded sound peaks at $level dBFS"

# Picture 30 shows show time 31 s.
decode_picture "$video" 30 "$work/picture.png"
mkdir "$work/stills"
"$stills" --fps 30 resources "$work/stills" 320x180 31 >/dev/null 2>"$work/stderr" || fail "render_stills failed"
quality=$(psnr "$work/stills/still-0031.000.png" "$work/picture.png")
echo "PSNR of the picture at 31 s against the still: $quality dB"
awk -v q="$quality" 'BEGIN { exit !(q == "inf" || q >= 35) }' || fail "PSNR $quality dB is below 35 dB"

# Two captures to one name: a long one, and a short one started while it runs.
both=$work/both.mp4
"$capture" --size 320x180 --fps 30 --from 30 --to 60 "$both" 2>"$work/long" &
long=$!
for _ in $(seq 300); do
  grep -qs "^frame 1 of 900" "$work/long" && break
  kill -0 "$long" 2>/dev/null || fail "the long capture ended before its first frame"
  sleep 0.1
done
"$capture" --size 320x180 --fps 30 --from 30 --to 31 "$both" 2>"$work/stderr" || fail "the short capture failed"
grep -q "^tavoFrameworkCapture: $both holds 30 frames" "$work/stderr" || fail "the short capture's closing line"
last=900
kill -0 "$long" 2>/dev/null || last=30  # the long one finished first: the short one's file keeps the name
wait "$long" || { cp "$work/long" "$work/stderr"; fail "the long capture failed"; }
grep -q "^tavoFrameworkCapture: $both holds 900 frames" "$work/long" || { cp "$work/long" "$work/stderr"; fail "the long capture's closing line"; }
! compgen -G "$both*.partial" >/dev/null || fail "two captures left a temporary file"
[[ $(stream_entry "$both" v nb_read_frames) == "$last" ]] ||
  fail "the file holds $(stream_entry "$both" v nb_read_frames) pictures, not those of the last capture to finish ($last)"
echo "two captures to one name: each wrote its own file; the one that finished last ($last frames) keeps the name"
echo "PASS"
