#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What running an ensemble as a Slurm job array costs over `run` on the same machine's cores:
# a one-node cluster of this machine (as the cluster tests start it; needs root), an ensemble of
# century runs, timed both ways in turn, fresh copies each time.
# Usage: slurm-overhead.sh OSTREL_ENSEMBLE EXAMPLES_FOLDER [MEMBERS] [TASKS] [ROUNDS]
set -eu
ENSEMBLE=$(realpath "$1")
EXAMPLES=$(realpath "$2")
members=${3:-144}
tasks=${4:-8}
rounds=${5:-2}
here=$(dirname "$0")
. "$here/../tests/cluster/one-node-slurm.sh"

work=$(mktemp -d)
chmod 755 "$work"
trap 'stop_one_node_slurm "$work/cluster"; rm -rf "$work"' EXIT
start_one_node_slurm "$work/cluster"
cores=$(nproc)

"$ENSEMBLE" create "$work/ensemble" --params "$EXAMPLES/forest.par" --drivers "$EXAMPLES/forest.drr" --start 1 \
    --stop 36500 --reset-states 365 --ranges "$EXAMPLES/ensemble/ranges.txt" --method lhs --size "$members" \
    --seed 3 --measure NepT@36500 > /dev/null

seconds_since() { awk -v start="$1" -v now="$(date +%s.%N)" 'BEGIN { print now - start }'; }

for round in $(seq "$rounds"); do
    rm -rf "$work/here" "$work/slurm"
    cp -r "$work/ensemble" "$work/here"
    cp -r "$work/ensemble" "$work/slurm"

    start=$(date +%s.%N)
    "$ENSEMBLE" run "$work/here" --jobs "$cores" --quiet
    here_seconds=$(seconds_since "$start")

    start=$(date +%s.%N)
    submission=$("$ENSEMBLE" slurm "$work/slurm" --tasks "$tasks" --submit)
    jobs=$(sed -n 's/^Follow them with:  squeue -j \(.*\)$/\1/p' <<< "$submission")
    arrays=${jobs%,*}
    wait_for_jobs "$arrays" 3600
    slurm_seconds=$(seconds_since "$start")
    wait_for_jobs "$jobs" 600

    diff -r "$work/here/results" "$work/slurm/results" > /dev/null || { echo "results differ" >&2; exit 1; }
    printf 'round %d: run --jobs %d %.1f s, Slurm array of %d tasks %.1f s, ratio %.3f\n' "$round" "$cores" \
        "$here_seconds" "$tasks" "$slurm_seconds" "$(awk -v a="$slurm_seconds" -v b="$here_seconds" 'BEGIN { print a / b }')"
done
