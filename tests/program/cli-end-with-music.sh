#!/usr/bin/env bash
# --end-with-music ends the show by itself once the music's last sound has played: with a song of
# 3 s of sound and 6 s of silence after it, the show ends about 3 s after it starts, with status 0
# and the normal shut-down, long before the song's file (9 s) or the show (2105 s) end.
source "$(dirname "$0")/show-common.bash"

source_folder=$(cd "$(dirname "$0")/../.." && pwd)
resources=$work/resources
mkdir -p "$resources/data"
for entry in "$source_folder"/resources/*; do
  [[ "$(basename "$entry")" == data ]] || ln -s "$entry" "$resources/"
done
for entry in "$source_folder"/resources/data/*; do
  [[ "$entry" == *.mp3 ]] || ln -s "$entry" "$resources/data/"
done
# 3 s of a 16-bit square wave (2205 Hz), then 6 s of silence: a mono WAV file at 44.1 kHz.
{
  printf 'RIFF\xec\x1c\x0c\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00'
  printf 'data\xc8\x1c\x0c\x00'
  printf '%.0s\x00\x40\x00\x40\x00\x40\x00\x40\x00\x40\x00\xc0\x00\xc0\x00\xc0\x00\xc0\x00\xc0' $(seq 13230)
  head -c 529200 /dev/zero
} >"$work/song.wav"
lame --quiet -b 128 "$work/song.wav" "$resources/data/Veltrin - Say My Tirrel.mp3" || fail "could not make the test song"

expect_plays_to_end 2 6 --resources "$resources" --end-with-music
echo "PASS"
