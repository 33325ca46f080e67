#!/usr/bin/env bash
# A show made for a song of the user's own plays as ours does: tavoFrameworkMakeShow turns 4 s of
# tones (Ogg Vorbis, then FLAC) and UltraStar or LRC lyrics into a folder, showing its progress;
# the show plays that folder with --resources to the description's end (4 s after the music) and
# exits 0, and the capture's video ends there too; a still at a syllable's time shows the
# prompter's strip. An existing folder is kept without --force, and bad lyrics end with status 2,
# one message naming file and line, and no folder.
source "$(dirname "$0")/show-common.bash"

make_show=$build/tavoFrameworkMakeShow
stills=$build/tools/render_stills
tones="aevalsrc='0.5*sin(2*PI*220*t)*exp(-8*mod(t\,0.5))+0.2*sin(2*PI*330*t)':s=48000:d=4"
ffmpeg -v error -f lavfi -i "$tones" -c:a libvorbis "$work/song.ogg" || fail "could not make the Ogg song"
ffmpeg -v error -f lavfi -i "$tones" -ac 2 "$work/song.flac" || fail "could not make the FLAC song"
# 120 BPM: a beat of the file is 0.125 s; the syllables sing from 0.5 s to 2.5 s.
printf '#TITLE:Tones\n#ARTIST:Sines\n#BPM:120\n#GAP:500\n: 0 4 60 Hel\n: 4 4 62 lo \n: 8 4 64 world\n- 12\n: 12 4 60 bye\n: 16 4 0 now\nE\n' >"$work/song.txt"
printf '[00:00.50]Hel lo world\n[00:01.50]bye now\n' >"$work/song.lrc"

made=$work/made
"$make_show" --music "$work/song.ogg" --lyrics "$work/song.txt" "$made" >"$work/progress" 2>"$work/stderr" ||
  fail "making the show from Ogg and UltraStar failed"
grep -q "decoded the music: 00:04.00" "$work/progress" || fail "no progress shown: $(cat "$work/progress")"
grep -qx "end 8.000" "$made/data/show.txt" || fail "the show does not end 4 s after the music"

# An existing folder is kept without --force and replaced with it.
if "$make_show" --music "$work/song.flac" --lyrics "$work/song.lrc" "$made" >/dev/null 2>"$work/stderr"; then
  fail "an existing folder was replaced without --force"
else
  status=$?
  ((status == 2)) || fail "without --force: exit status $status"
fi
grep -qx "tavoFrameworkMakeShow: $made: exists already; --force replaces it" "$work/stderr" || fail "without --force: the message"
"$make_show" --force --music "$work/song.flac" --lyrics "$work/song.lrc" --title "Made Show" "$made" >/dev/null 2>"$work/stderr" ||
  fail "making the show from FLAC and LRC with --force failed"
grep -qx "title Made Show" "$made/data/show.txt" || fail "--title did not name the show"

# Bad lyrics: status 2, one line naming the file and the line, nothing written.
printf '[00:01.00]a\n[00:09.00]b\n' >"$work/late.lrc"
status=0
"$make_show" --music "$work/song.flac" --lyrics "$work/late.lrc" "$work/late" >/dev/null 2>"$work/stderr" || status=$?
((status == 2)) || fail "lyrics past the music: exit status $status"
grep -qx "tavoFrameworkMakeShow: $work/late.lrc: line 2: is timed 00:09.00, past the end of the music (00:04.00)" "$work/stderr" ||
  fail "lyrics past the music: the message"
[[ ! -e "$work/late" ]] || fail "lyrics past the music: a folder was written"

# The show plays the made folder to its end: 8 s after it starts, status 0.
expect_plays_to_end 6 11 --resources "$made"
if grep -E "^WARNING" "$work/stderr"; then
  fail "the made show misses a file"
fi

# The capture's video of the made folder ends where its description says: 8 s, 80 frames at 10 fps.
"$build/tavoFrameworkCapture" --resources "$made" --size 160x90 --fps 10 "$work/made.mp4" >/dev/null 2>"$work/stderr" ||
  fail "capturing the made show failed: $(cat "$work/stderr")"
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$work/made.mp4")
[[ "$frames" == 80 ]] || fail "the made show's video holds $frames frames, not 80 (8 s at 10 fps)"

# At 1.6 s, while "now" is sung, the strip (rows 288 to 341 of a 640 x 360 still) holds white text.
mkdir "$work/stills"
"$stills" --fps 30 "$made" "$work/stills" 640x360 1.6 >/dev/null 2>"$work/stderr" || fail "render_stills failed"
white=$(convert "$work/stills/still-0001.600.png" -crop 640x54+0+288 +repage -colorspace gray -threshold 85% -format "%[fx:round(mean*w*h)]" info:)
((white > 200)) || fail "the prompter's strip shows $white white pixels at 1.6 s"
echo "PASS"
