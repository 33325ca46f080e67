#!/usr/bin/env bash
# tools/capture-slurm.sh on a one-node Slurm cluster started here (munge, slurmctld and slurmd, as
# root, their configuration in a temporary folder, stopped on exit): the array job renders the
# segments, the join job joins them, and --wait returns once the file is there, the same pictures
# as one capture. A segment that fails is named, the join does not run and the other segments stay;
# the same command then renders that segment only, and joins. Needs root and the slurm-wlm and
# munge packages; without them it is skipped (status 77).
source "$(dirname "$0")/capture-common.bash"

if (($(id -u) != 0)) || ! command -v slurmctld >/dev/null || ! command -v munged >/dev/null; then
  echo "SKIP: needs root, slurm-wlm and munge"
  exit 77
fi

# The daemons this test starts, stopped on exit however it ends.
daemons=()
stop_cluster() {
  local pid
  [[ -s $work/munge/pid ]] && daemons+=("$(cat "$work/munge/pid")")
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${daemons[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
}
trap 'stop_cluster; rm -rf "$work"' EXIT

cluster=$work/cluster
mkdir -p "$cluster/state" "$cluster/spool" "$work/munge"
chmod 700 "$work/munge"
head -c 1024 /dev/urandom >"$work/munge/key"
chmod 400 "$work/munge/key"
munged --force --key-file="$work/munge/key" --socket="$work/munge/socket" --pid-file="$work/munge/pid" \
  --log-file="$work/munge/log" --seed-file="$work/munge/seed" || fail "munged did not start"
host=$(hostname -s)
port=$((20000 + RANDOM % 9000 * 2))
cat >"$cluster/slurm.conf" <<CONF
ClusterName=capturetest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=capture Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$cluster/slurm.conf
slurmctld -D -i -f "$SLURM_CONF" >"$cluster/slurmctld.out" 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" >"$cluster/slurmd.out" 2>&1 &
daemons+=($!)
for _ in $(seq 100); do
  [[ $(sinfo -h -o %T 2>/dev/null) == idle ]] && break
  sleep 0.2
done
[[ $(sinfo -h -o %T 2>/dev/null) == idle ]] || { cp "$cluster/slurmctld.log" "$work/stderr" 2>/dev/null; fail "the cluster did not come up"; }

segments=$work/segments
mkdir "$segments"
options=(--capture "$capture" --segments 3 --folder "$segments" --size 160x90 --fps 30 --from 20 --to 20.6 --quality 0)
submit() { tools/capture-slurm.sh --wait --limit 2 "${options[@]}" "$work/joined.mp4" >"$work/stdout" 2>"$work/stderr"; }
submit || fail "the submission failed: $(cat "$work/stdout")"
grep -q "^segments: job [0-9]*, tasks 0,1,2 of 3$" "$work/stdout" || fail "no array job id: $(cat "$work/stdout")"
grep -q "^join: job [0-9]*, writes $work/joined.mp4$" "$work/stdout" || fail "no join job id: $(cat "$work/stdout")"
"$capture" --size 160x90 --fps 30 --from 20 --to 20.6 --quality 0 "$work/one.mp4" 2>"$work/stderr" || fail "the one capture failed"
pictures() { ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#' | awk -F, '{ print $3, $NF }'; }
pictures "$work/one.mp4" >"$work/one.frames"
[[ $(wc -l <"$work/one.frames") == 18 ]] || fail "the one capture does not hold 18 pictures"
pictures "$work/joined.mp4" | diff -q - "$work/one.frames" >/dev/null || fail "the joined pictures differ from one capture's"
echo "array job and join job: the joined file is one capture's pictures"

# The middle segment cannot be written (its name is taken by a folder): it fails, the join is not
# run, the other two stay. Once the name is free, only the middle one is rendered again.
rm "$work/joined.mp4" "$segments/segment-606-612.mp4"
mkdir "$segments/segment-606-612.mp4"
status=0
submit || status=$?
[[ $status == 1 ]] || fail "a failed segment: status $status"
grep -q "the segment $segments/segment-606-612.mp4 failed" "$work/stderr" || fail "the failed segment is not named"
[[ ! -e $work/joined.mp4 ]] || fail "the join ran after a failed segment"
[[ -f $segments/segment-600-606.mp4 && -f $segments/segment-612-618.mp4 ]] || fail "the other segments are gone"
for _ in $(seq 50); do [[ -z $(squeue -h) ]] && break; sleep 0.2; done
[[ -z $(squeue -h) ]] || fail "jobs left in the queue: $(squeue -h)"
echo "a failed segment: $(cat "$work/stderr")"
rmdir "$segments/segment-606-612.mp4"
submit || fail "the second submission failed: $(cat "$work/stderr")"
grep -q "^segments: job [0-9]*, tasks 1 of 3$" "$work/stdout" || fail "the second submission: $(cat "$work/stdout")"
pictures "$work/joined.mp4" | diff -q - "$work/one.frames" >/dev/null || fail "the second join's pictures differ"
echo "the second submission rendered the missing segment only, and joined"
echo "PASS"
