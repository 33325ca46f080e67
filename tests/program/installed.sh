#!/usr/bin/env bash
# The programs as a package installs them: `cmake --install` into a temporary DESTDIR, run from
# another folder with a fresh HOME. Each answers --help and has its man page; the editor finds the
# installed show, and its save lands in the user's data folder
# ($XDG_DATA_HOME/tavoFramework/data/demosynch.dat) while the installed sync file stays as it was;
# the show and a one-second capture then play the user's copy and say so; --reset-user-data
# moves it aside.
source "$(dirname "$0")/editor-common.bash"

dest=$work/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || fail "cmake --install failed: $(tail -5 "$work/install.log")"
bin=$dest/usr/bin
installed_sync=$dest/usr/share/tavoFramework/data/demosynch.dat
[[ -f "$installed_sync" ]] || fail "the resources are not installed in share/tavoFramework"
installed_sum=$(sha256sum <"$installed_sync")

export HOME=$work/home
unset XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "$HOME" "$work/elsewhere"
cd "$work/elsewhere"
user_sync=$HOME/.local/share/tavoFramework/data/demosynch.dat

programs=(tavoFrameworkTestFinal tavoFrameworkTest tavoFrameworkEditor tavoFrameworkCapture tavoFrameworkMakeShow)
for name in "${programs[@]}"; do
  "$bin/$name" --help >"$work/help" 2>&1 || fail "$name --help failed"
  grep -q "^usage: $name" "$work/help" || fail "$name --help: $(head -2 "$work/help")"
  if [[ -d "$build/dist/man" ]]; then  # made where help2man is installed, in the unchecked builds
    zcat "$dest/usr/share/man/man1/$name.1.gz" | grep -q "^\.TH ${name^^} \"1\"" || fail "no man page for $name"
  fi
done
echo "--help and a man page: ${programs[*]}"

# The editor on the installed show saves into the user's folder.
program=$bin/tavoFrameworkEditor
start_show --window --size 640x480
demo=$(wait_window "^oru\$")
wait_line "saves go to $user_sync" 10
sleep 2
save
for _ in $(seq 50); do [[ -f "$user_sync" ]] && break; sleep 0.1; done
[[ -f "$user_sync" ]] || fail "the editor's save did not land in $user_sync"
[[ -d "$HOME/.local/state/tavoFramework/editor" ]] || fail "no snapshot folder in the user's state folder"
press Escape
wait_exit 30
[[ "$exit_status" == 0 ]] || fail "the editor's exit status is $exit_status"
"$build/tests/read-sync" "$user_sync" >/dev/null || fail "the saved sync file does not load"
[[ "$(sha256sum <"$installed_sync")" == "$installed_sum" ]] || fail "the installed sync file changed"
[[ ! -e "$installed_sync.lock" ]] || fail "the editor left a lock file beside the installed sync file"
echo "editor: saved to $user_sync; the installed file is unchanged"

# The show says once which file it plays (before any window: SIGTERM ends it normally).
program=$bin/tavoFrameworkTestFinal
start_show --window --size 640x480
wait_line "playing your edited sync file $user_sync" 10
kill -TERM "$show_pid"
wait_exit 30
[[ $(grep -c "playing your edited sync file" "$work/stderr") == 1 ]] || fail "the show did not say it once"

TAVO_DEBUG=0 SDL_VIDEODRIVER=offscreen "$bin/tavoFrameworkCapture" --size 160x90 --fps 10 --to 1 one-second.mp4 \
  2>"$work/stderr" || fail "the installed capture failed"
grep -q "holds 10 frames" "$work/stderr" || fail "the capture's closing line is missing"
grep -q "playing your edited sync file $user_sync" "$work/stderr" || fail "the capture did not name the user's sync file"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 one-second.mp4)
awk -v d="$duration" 'BEGIN { exit !(d > 0.9 && d < 1.1) }' || fail "the capture lasts $duration s"
echo "capture: one second, from the user's sync file"

"$bin/tavoFrameworkTestFinal" --reset-user-data >"$work/reset" 2>&1 || fail "--reset-user-data failed: $(cat "$work/reset")"
[[ ! -e "$user_sync" ]] || fail "--reset-user-data left $user_sync"
compgen -G "$user_sync.reset-*" >/dev/null || fail "--reset-user-data kept no copy of the edits"
grep -qF "$user_sync.reset-" "$work/reset" || fail "--reset-user-data did not say where the edits went: $(cat "$work/reset")"
echo "PASS"
