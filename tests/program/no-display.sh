#!/usr/bin/env bash
# Started without a display it can show anything on (no DISPLAY, or a display where no X server
# answers), the show says that no display was found and ends at once with a non-zero status. The
# off-screen driver stays for those who ask for it by name. Runs without Xvfb.
set -euo pipefail

build=$(cd "$1" && pwd)
program=$build/tavoFrameworkTestFinal
work=$(mktemp -d)
show_pid=
trap 'if [[ -n "$show_pid" ]]; then kill -KILL "$show_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -s "$work/stderr" ]] && { echo "--- standard error of the show:" >&2; cat "$work/stderr" >&2; }
  exit 1
}

# A display number with no X server: no socket and no lock file.
for number in $(seq 90 199); do
  [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] || { dead=:$number; break; }
done

# Starts the show with the environment changes given (env's arguments).
start_show() {
  started=$(date +%s%N)
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY env "$@" SDL_AUDIODRIVER=dummy "$program" 2>"$work/stderr" &
  show_pid=$!
}

# Waits up to $1 seconds for the show to end; then sets exit_status, and took (milliseconds since
# it started) and clears show_pid. False when it still runs.
wait_end() {
  for _ in $(seq $(($1 * 20))); do
    if ! kill -0 "$show_pid" 2>/dev/null; then
      exit_status=0
      wait "$show_pid" || exit_status=$?
      show_pid=
      took=$((($(date +%s%N) - started) / 1000000))
      return 0
    fi
    sleep 0.05
  done
  return 1
}

while IFS='|' read -r name setting message; do
  start_show $setting
  wait_end 5 || fail "$name: the show still runs after 5 seconds"
  [[ "$exit_status" != 0 ]] || fail "$name: exit status 0"
  grep -qxF "$message" "$work/stderr" || fail "$name: standard error lacks '$message'"
  echo "$name: '$message', exit status $exit_status after $took ms"
done <<CASES
no DISPLAY|-u DISPLAY|No display found: DISPLAY is not set.
no X server at $dead|DISPLAY=$dead|No display found: the X display "$dead" cannot be opened.
CASES

# Asked for by name, the off-screen driver still opens: the launcher waits there unseen, and
# SIGTERM ends the program normally.
start_show -u DISPLAY SDL_VIDEODRIVER=offscreen TAVO_DEBUG=1  # its trace lines are read below
! wait_end 2 || fail "the show on the off-screen driver ended by itself (status $exit_status)"
kill -TERM "$show_pid"
wait_end 5 || fail "on the off-screen driver: still running 5 seconds after SIGTERM"
[[ "$exit_status" == 0 ]] || fail "on the off-screen driver: exit status $exit_status after SIGTERM"
grep -qxF "INFO (trace): Trace stopped." "$work/stderr" || fail "on the off-screen driver: no 'Trace stopped.'"
! grep -q "No display found" "$work/stderr" || fail "the off-screen driver asked for by name was refused"
echo "off-screen driver by name: the launcher waits unseen; SIGTERM ends it with status 0"
echo "PASS"
