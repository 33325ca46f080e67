#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the program through its normal shut-down, whatever it is doing: in
# the launcher, while it loads, at the start gate (tavoFrameworkTest, waiting for Control) and while
# it plays. Each case expects status 0 and "Trace stopped." within a few seconds of the signal. A
# reader of standard error that stops early (a pipe into head) ends nothing: the show plays on to
# its end.
source "$(dirname "$0")/show-common.bash"

final=$program
gated=$build/tavoFrameworkTest

# Starts the show with SIGINT at its default: a shell starts background commands with SIGINT
# ignored, which is not how a user's Ctrl-C or a service manager meets the program.
start_show() {
  env --default-signal=INT "$program" 2>"$work/stderr" &
  show_pid=$!
}

# Brings the show to a state: launcher, loading, gate or playing.
reach() {
  case $1 in
  launcher)
    wait_window "^$launcher_title\$" >/dev/null
    sleep 0.3
    ;;
  loading)
    # Signalled as soon as the demo window shows; the main loop must not have started by then.
    launch_windowed
    ! grep -qE "^after gclrt start: " "$work/stderr" || fail "loading was over before the signal"
    ;;
  gate)
    launch_windowed
    wait_line "\(postprocessor\) - shader created!" 60
    sleep 1
    ! grep -qE "^after gclrt start: " "$work/stderr" || fail "the show passed its start gate"
    ;;
  playing)
    launch_windowed
    wait_line "^after gclrt start: " 60
    sleep 1
    ;;
  esac
}

while read -r state which signal; do
  program=${!which}
  : >"$work/stderr"
  start_show
  reach "$state"
  signalled=$(date +%s%N)
  kill -s "$signal" "$show_pid"
  wait_exit 5
  took=$((($(date +%s%N) - signalled) / 1000000))
  [[ "$exit_status" == 0 ]] || fail "SIG$signal $state: exit status $exit_status"
  expect_line "INFO (trace): Trace stopped."
  # The shut-down is the one the program always takes: everything it loaded is released.
  if [[ "$state" != launcher ]]; then
    [[ $(grep -cx 4 "$work/stderr") -ge 4 ]] || fail "SIG$signal $state: the layers were not released"
  fi
  echo "SIG$signal $state: exit status 0, trace stopped, ended $took ms after the signal"
done <<'CASES'
launcher final TERM
launcher final INT
loading  final TERM
loading  final INT
gate     gated TERM
gate     gated INT
playing  final TERM
playing  final INT
launcher final HUP
playing  final HUP
CASES

# Standard error into `head -c 100`, which ends long before the show does: the show plays from
# 2100 s to its end at 2105 s and ends with status 0.
started=$(date +%s%N)
statuses=$(timeout 60 "$final" --window --size 640x480 --start 2100 2>&1 >/dev/null | head -c 100 >"$work/head"
           echo "${PIPESTATUS[*]}")
took=$((($(date +%s%N) - started) / 1000000))
[[ "$statuses" == "0 0" ]] || fail "standard error into head: statuses (show, head) $statuses"
[[ $(wc -c <"$work/head") == 100 ]] || fail "head read $(wc -c <"$work/head") bytes, not 100"
((took >= 4500)) || fail "standard error into head: the show ended after $took ms, before its last 5 s were played"
echo "standard error into head -c 100: the show played to its end, status 0, $took ms"
echo "PASS"
