#!/usr/bin/env bash
# Two seconds captured at 320x180 and 30 frames per second give an MP4 file of 60 H.264 yuv420p
# pictures of that size and an AAC track as long, starting together; a picture in it is the still
# that render_stills draws at the same show time, up to the codec's loss.
source "$(dirname "$0")/capture-common.bash"

video=$work/two-seconds.mp4
"$capture" --size 320x180 --fps 30 --from 30 --to 32 "$video" 2>"$work/stderr" || fail "the capture failed"
[[ -f "$video" ]] || fail "no file"
[[ ! -e "$video.partial" ]] || fail "the temporary file is left"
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

# Picture 30 shows show time 31 s.
decode_picture "$video" 30 "$work/picture.png"
mkdir "$work/stills"
"$stills" --fps 30 resources "$work/stills" 320x180 31 >/dev/null 2>"$work/stderr" || fail "render_stills failed"
quality=$(psnr "$work/stills/still-0031.000.png" "$work/picture.png")
echo "PSNR of the picture at 31 s against the still: $quality dB"
awk -v q="$quality" 'BEGIN { exit !(q == "inf" || q >= 35) }' || fail "PSNR $quality dB is below 35 dB"
echo "PASS"
