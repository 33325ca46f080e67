#!/usr/bin/env bash
# Ctrl+C (SIGINT), SIGTERM or SIGHUP (a closed terminal) during a capture: it stops after the
# frame in hand, the file plays with the frames drawn (and the sound as long), says how many it
# holds, and the status is not 0. A segment (--no-audio) is written whole or not at all: a stopped
# one leaves no file, so that a file under a segment's name is always complete.
source "$(dirname "$0")/capture-common.bash"

total=3600  # two minutes at 30 frames per second: far more than are drawn before the signal
for signal in INT TERM HUP; do
  video=$work/stopped-$signal.mp4
  rm -f "$work/stderr"  # so that the wait below reads this run's lines only
  "$capture" --size 320x180 --fps 30 --from 0 --to 120 "$video" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 300); do
    grep -qs "^frame 1 of $total" "$work/stderr" && break
    kill -0 "$pid" 2>/dev/null || fail "the capture ended before its first frame"
    sleep 0.1
  done
  sleep 1
  kill -s "$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  [[ $status -ne 0 ]] || fail "SIG$signal: status 0"
  held=$(sed -n "s/.*stopped; .* holds \([0-9]*\) of $total frames.*/\1/p" "$work/stderr")
  [[ -n "$held" ]] || fail "SIG$signal: no line telling how many frames the file holds"
  ! compgen -G "$video*.partial" >/dev/null || fail "SIG$signal: the temporary file is left"
  pictures=$(stream_entry "$video" v nb_read_frames) || fail "SIG$signal: the file does not play"
  [[ $pictures == "$held" ]] || fail "SIG$signal: the file holds $pictures pictures, not $held"
  ((pictures > 0 && pictures < total)) || fail "SIG$signal: $pictures pictures"
  expect_near "$(stream_entry "$video" a duration)" "$(awk -v n="$pictures" 'BEGIN { print n / 30 }')" 0.0334 \
    "SIG$signal: sound length"
  echo "SIG$signal: stopped with status $status after $pictures pictures"
done
segment=$work/segment.mp4
rm -f "$work/stderr"
"$capture" --size 320x180 --fps 30 --from 0 --to 120 --no-audio "$segment" 2>"$work/stderr" &
pid=$!
for _ in $(seq 300); do
  grep -qs "^frame 1 of $total" "$work/stderr" && break
  kill -0 "$pid" 2>/dev/null || fail "the segment ended before its first frame"
  sleep 0.1
done
sleep 1
kill -s TERM "$pid"
status=0
wait "$pid" || status=$?
[[ $status == 1 ]] || fail "stopped segment: status $status"
grep -q "stopped; a segment is written whole or not at all; nothing written" "$work/stderr" || fail "stopped segment: its message"
! compgen -G "$segment*" >/dev/null || fail "the stopped segment left $(compgen -G "$segment*")"
echo "stopped segment: status $status, no file"
echo "PASS"
