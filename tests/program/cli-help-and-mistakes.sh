#!/usr/bin/env bash
# The command line as a user meets it: --help and -h print the usage on standard output and end
# with status 0; an unknown option or a bad value gives one line on standard error naming the
# mistake and --help, status 2 (a resources folder that is missing, is a file or cannot be entered
# among them). None of them opens a window or starts the trace.
source "$(dirname "$0")/launcher-common.bash"

# Runs the program with the arguments; sets status, and leaves its output in $work/stdout and
# $work/stderr. Fails when a window appears while it runs.
run() {
  status=0
  "$program" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
  [[ -z "$(xdotool search --onlyvisible --name '.' 2>/dev/null || true)" ]] || fail "$*: a window stayed open"
  ! grep -q "Trace started" "$work/stderr" || fail "$*: the show started"
}

for help in --help -h; do
  run "$help"
  [[ "$status" == 0 ]] || fail "$help: status $status"
  grep -q "^usage: tavoFrameworkTestFinal \[options\]" "$work/stdout" || fail "$help: no usage line"
  for word in --resources --size --window --fullscreen --start --audio-device --list-audio-devices \
      --end-with-music --watch Escape F10 "resources folder" launcher.conf; do
    grep -q -- "$word" "$work/stdout" || fail "$help: the usage does not mention $word"
  done
  [[ ! -s "$work/stderr" ]] || fail "$help: standard error holds $(cat "$work/stderr")"
done

while IFS='|' read -r arguments message; do
  read -r -a words <<<"$arguments"
  run "${words[@]}"
  [[ "$status" == 2 ]] || fail "$arguments: status $status"
  [[ "$(wc -l <"$work/stderr")" == 1 ]] || fail "$arguments: standard error is not one line: $(cat "$work/stderr")"
  line=$(cat "$work/stderr")
  [[ "$line" == "tavoFrameworkTestFinal: $message"*" (try --help)" ]] ||
    fail "$arguments: standard error holds '$line'"
  [[ ! -s "$work/stdout" ]] || fail "$arguments: standard output holds $(cat "$work/stdout")"
done <<'CASES'
--bogus|unknown option '--bogus'
--size 1000x700|--size 1000x700 is not a launcher resolution
--window --size 12x12|bad value '12x12' for --size
--start soon|bad value 'soon' for --start
--start|--start needs a value (SECONDS)
--window --fullscreen|--window and --fullscreen exclude each other
--start 0x10|bad value '0x10' for --start
--resources /no/such/folder|the resources folder /no/such/folder does not exist
--resources README.md|the resources folder README.md is not a folder
--audio-device NoSuchDevice|no audio output device is named 'NoSuchDevice'
CASES

# A resources folder that cannot be entered gives the same line in the show and the editor. root
# enters any folder, so as root the programs run without the capabilities that pass permissions.
mkdir -m 000 "$work/locked"
without_overrides=()
if [[ $(id -u) == 0 ]]; then
  caps=-dac_override,-dac_read_search
  without_overrides=(setpriv --inh-caps=$caps --bounding-set=$caps)
fi
if [[ ${#without_overrides[@]} != 0 ]] && ! "${without_overrides[@]}" true 2>/dev/null; then
  echo "SKIPPED the folder that cannot be entered: running as root, and setpriv cannot drop the capabilities"
else
  for name in tavoFrameworkTestFinal tavoFrameworkEditor; do
    status=0
    "${without_overrides[@]}" "$build/$name" --resources "$work/locked" >"$work/stdout" 2>"$work/stderr" || status=$?
    [[ "$status" == 2 ]] || fail "$name, a locked resources folder: status $status"
    line=$(cat "$work/stderr")
    [[ "$line" == "$name: cannot enter the resources folder $work/locked: Permission denied (try --help)" ]] ||
      fail "$name, a locked resources folder: standard error holds '$line'"
  done
fi

# The device list names the devices --audio-device takes (SDL's dummy driver has one).
run --list-audio-devices
[[ "$status" == 0 ]] || fail "--list-audio-devices: status $status"
[[ -s "$work/stdout" ]] || fail "--list-audio-devices printed nothing"
device=$(head -1 "$work/stdout")
echo "PASS"
