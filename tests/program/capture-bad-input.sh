#!/usr/bin/env bash
# Each kind of bad input gives one message on standard error and status 2, and writes nothing.
source "$(dirname "$0")/capture-common.bash"

chmod 755 "$work"
mkdir -m 555 "$work/read-only"
out=$work/out.mp4
cases=(
  "unknown option|--frames 10 $out"
  "malformed size|--size 320by180 $out"
  "size below 64x64|--size 62x64 $out"
  "size above 7680x4320|--size 7680x4322 $out"
  "odd size|--size 321x180 $out"
  "frame rate 0|--fps 0 $out"
  "frame rate 241|--fps 241 $out"
  "malformed frame rate|--fps 30fps $out"
  "from not below to|--from 12 --to 12 $out"
  "from beyond the default end|--from 2000 $out"
  "range past the show|--from 2100 --to 2106 $out"
  "range before the show|--from -1 --to 2 $out"
  "quality below 0|--quality -1 $out"
  "segment past the show|--no-audio --from 2104 --to 2106 $out"
  "quality 52|--quality 52 $out"
  "missing value|--size"
  "no output file|--size 320x180"
  "missing resources folder|--resources $work/no-such-folder $out"
  "resources folder is a file|--resources README.md $out"
  "output folder missing|$work/no-such-folder/out.mp4"
  "output folder not writable|$work/read-only/out.mp4"
  "output is a folder|$work"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -r -a arguments <<<"${entry#*|}"
  command=("$capture" "${arguments[@]}")
  # root may write anywhere: the unwritable folder is tried as an ordinary user, with a copy of
  # the program that this user can reach whatever the permissions of the build folder
  if [[ $name == "output folder not writable" && $(id -u) == 0 ]]; then
    install -m 755 "$capture" "$work/capture-copy"
    command=(setpriv --reuid=65534 --regid=65534 --clear-groups "$work/capture-copy" "${arguments[@]}")
  fi
  status=0
  "${command[@]}" >"$work/stdout" 2>"$work/stderr" || status=$?
  [[ $status == 2 ]] || fail "$name: status $status"
  [[ $(wc -l <"$work/stderr") == 1 ]] || fail "$name: not one line on standard error"
  grep -q "^tavoFrameworkCapture: " "$work/stderr" || fail "$name: no message"
  leftovers=$(find "$work" -name '*.mp4*' | head -1)
  rm -f "$work/capture-copy"
  [[ -z "$leftovers" ]] || fail "$name: wrote $leftovers"
  echo "$name: $(cat "$work/stderr")"
done
echo "PASS"
