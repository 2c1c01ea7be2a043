# SPDX-License-Identifier: GPL-3.0-or-later
# A Slurm cluster of this one machine, in a folder of its own: munged with its own key and socket,
# slurmctld and slurmd with a generated slurm.conf, every file (state, spool, logs, pids) inside
# the folder. Source this file, then:
#   start_one_node_slurm FOLDER [SETTING...]  # exports SLURM_CONF; returns when the node is idle
#   stop_one_node_slurm FOLDER     # stops every daemon it started, by its pid
#   start_test_cluster WORK [SETTING...]  # the same for a test: skips, starts, and cleans up
# Needs root (slurmd runs jobs as their users) and Debian's slurm-wlm and munge; every folder
# above FOLDER must be open to all (munged checks the way to its socket). start_one_node_slurm
# returns 2, having said why, where this machine cannot host the cluster (no cgroup file system,
# no loopback, munged or a daemon refused by the environment), and 1 for any other failure.

# Why this machine cannot host the cluster, or nothing.
unfit_for_one_node_slurm() {
    grep -qE '^[^ ]+ /sys/fs/cgroup[^ ]* cgroup2? ' /proc/mounts \
        || { echo "there is no cgroup file system (/sys/fs/cgroup), which slurmd needs (a container or chroot?)"; return; }
    ! (exec 3<>/dev/tcp/127.0.0.1/1) 2>&1 | grep -qiE "unreachable|cannot assign" \
        || { echo "the loopback interface takes no TCP connections, which the daemons talk over"; return; }
}

# The reason in a daemon's log that the environment, not Slurm, made it stop.
environment_refusal() {
    grep -hoiE "(cgroup[^\"]*|address already in use|cannot assign requested address|permission denied[^\"]*)" "$@" 2>/dev/null \
        | head -n 1
}

# A TCP port on the loopback that nothing listens on.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 30000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
    done
}

start_one_node_slurm() {
    local dir=$1 host node reason
    shift
    reason=$(unfit_for_one_node_slurm)
    if [ -n "$reason" ]; then
        echo "This machine cannot host the one-node cluster: $reason." >&2
        return 2
    fi
    mkdir -p "$dir/munge" "$dir/etc" "$dir/state" "$dir/spool" "$dir/log"
    # munged insists on a private key and a socket whose folders everyone may enter.
    chmod 700 "$dir/etc"
    chmod 755 "$dir" "$dir/munge"
    head -c 1024 /dev/urandom > "$dir/etc/munge.key"
    chmod 400 "$dir/etc/munge.key"
    munged -F --key-file="$dir/etc/munge.key" --socket="$dir/munge/socket" --pid-file="$dir/munge/munged.pid" \
        --seed-file="$dir/etc/munge.seed" --log-file="$dir/log/munged.log" > "$dir/log/munged.out" 2>&1 &
    echo $! > "$dir/munged.pid"

    host=$(hostname)
    node=$(slurmd -C | head -n 1 | sed -e 's/ UpTime=.*//')
    cat > "$dir/etc/slurm.conf" <<CONF
ClusterName=onenode
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=debug Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
    printf '%s\n' "$@" >> "$dir/etc/slurm.conf"
    export SLURM_CONF=$dir/etc/slurm.conf

    local tries
    for tries in $(seq 50); do
        [ -S "$dir/munge/socket" ] && break
        sleep 0.1
    done
    if [ ! -S "$dir/munge/socket" ]; then
        echo "This machine cannot host the one-node cluster: munged did not start:" >&2
        cat "$dir/log/munged.out" "$dir/log/munged.log" >&2 2>/dev/null
        return 2
    fi
    slurmctld -D -i -f "$SLURM_CONF" > "$dir/log/slurmctld.out" 2>&1 &
    echo $! > "$dir/slurmctld.daemon"
    slurmd -D -f "$SLURM_CONF" > "$dir/log/slurmd.out" 2>&1 &
    echo $! > "$dir/slurmd.daemon"
    for tries in $(seq 120); do
        [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && return 0
        # A daemon that ended will not come up: no need to wait the minute out.
        kill -0 "$(cat "$dir/slurmctld.daemon")" 2>/dev/null && kill -0 "$(cat "$dir/slurmd.daemon")" 2>/dev/null || break
        sleep 0.5
    done
    reason=$(environment_refusal "$dir"/log/slurmd.* "$dir"/log/slurmctld.*)
    if [ -n "$reason" ]; then
        echo "This machine cannot host the one-node cluster: a daemon stopped with \"$reason\"." >&2
        return 2
    fi
    echo "The one-node cluster did not come up; its logs:" >&2
    tail -n 20 "$dir"/log/* >&2
    return 1
}

stop_one_node_slurm() {
    local dir=$1 file pid
    for file in slurmd.daemon slurmctld.daemon munged.pid; do
        [ -f "$dir/$file" ] || continue
        pid=$(cat "$dir/$file")
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    done
}

# Waits until none of the jobs is pending or running; false after `seconds`.
wait_for_jobs() {
    local jobs=$1 seconds=$2
    for _ in $(seq $((seconds * 2))); do
        [ -z "$(squeue -h -j "$jobs" 2>/dev/null)" ] && return 0
        sleep 0.5
    done
    return 1
}

# For a test: exits 77 (skipped) where this machine cannot host the cluster, and otherwise starts
# it in WORK/cluster with the settings given, to be stopped and WORK removed when the test exits.
# WORK is a new folder of mktemp's; a cluster that fails to start fails the test.
start_test_cluster() {
    local work=$1
    shift
    trap "stop_one_node_slurm $(printf %q "$work/cluster"); rm -rf $(printf %q "$work")" EXIT
    if [ "$(id -u)" != 0 ]; then
        echo "Skipped: starting slurmd, which runs jobs as their users, needs root."
        exit 77
    fi
    for program in munged slurmctld slurmd sbatch; do
        command -v "$program" > /dev/null || { echo "Skipped: $program is not installed (Debian: slurm-wlm, munge)."; exit 77; }
    done
    chmod 755 "$work"
    start_one_node_slurm "$work/cluster" "$@"
    case $? in
        0) ;;
        2) echo "Skipped: the environment cannot host the one-node cluster (see above)."; exit 77 ;;
        *) echo "FAILED: no cluster"; exit 1 ;;
    esac
}
