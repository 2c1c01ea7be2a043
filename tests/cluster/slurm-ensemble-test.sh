#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An ensemble on a real one-node Slurm cluster: submitted with `slurm --submit`, one array task
# cancelled on purpose, its members resubmitted with `--missing`; the results must equal those of
# `run` on this machine, byte for byte.
# Usage: slurm-ensemble-test.sh OSTREL_ENSEMBLE EXAMPLES_FOLDER
set -u
ENSEMBLE=$1
EXAMPLES=$2
here=$(dirname "$0")
. "$here/one-node-slurm.sh"
. "$here/ensemble-fixture.sh"

work=$(mktemp -d)
# Arrays of at most 3 tasks, so that 4 tasks are submitted as two arrays.
start_test_cluster "$work" MaxArraySize=3

# Blanks and a quote in the folder's name: the scripts must keep it one word.
ensembles="$work/ensembles of Jo's site"
make_small_ensemble "$ensembles/here" || fail "create"
cp -r "$ensembles/here" "$ensembles/on slurm"
"$ENSEMBLE" run "$ensembles/here" --jobs 2 --quiet || fail "run"
"$ENSEMBLE" analyse "$ensembles/here" > /dev/null || fail "analyse"

# Held at submission, so that one task can be cancelled before it starts.
submission=$("$ENSEMBLE" slurm "$ensembles/on slurm" --tasks 4 --throttle 2 --sbatch-option --hold --submit) \
    || fail "slurm --submit: $submission"
arrays=$(sed -n 's/^Submitted array jobs \([0-9]*,[0-9]*\) and gather job [0-9]*\.$/\1/p' <<< "$submission")
gather=$(sed -n 's/^Submitted array jobs [0-9,]* and gather job \([0-9]*\)\.$/\1/p' <<< "$submission")
[ -n "$arrays" ] && [ -n "$gather" ] || fail "not two arrays and a gather job: $submission"
scancel "${arrays%,*}_1" || fail "scancel"
for job in ${arrays//,/ } $gather; do
    scontrol release "$job" || fail "release $job"
done
wait_for_jobs "$arrays,$gather" 300 || fail "the jobs did not end"

# Task 1 ran members 14-26: they alone are missing, and the gather job said so.
grep -q "Missing members (--members): 14-26$" "$ensembles/on slurm/slurm/status.txt" \
    || fail "status after the cancelled task: $(cat "$ensembles/on slurm/slurm/status.txt")"
grep -q -- "On the cluster, run the missing members with: .* slurm .*on slurm.* --missing --submit$" "$ensembles/on slurm/slurm/logs/"gather-*.out \
    || fail "the gather job did not give the line that runs the missing members: $(cat "$ensembles/on slurm/slurm/logs/"gather-*.out)"
for member in 1 13 27 52; do
    cmp -s <(member_records "$ensembles/here" $member) <(member_records "$ensembles/on slurm" $member) \
        || fail "member $member differs"
done

resubmission=$("$ENSEMBLE" slurm "$ensembles/on slurm" --missing --tasks 2 --submit) || fail "--missing: $resubmission"
grep -q "^  1-13$" "$ensembles/on slurm/slurm/array.sh" && fail "--missing runs finished members again"
jobs=$(sed -n 's/^Follow them with:  squeue -j \(.*\)$/\1/p' <<< "$resubmission")
[ -n "$jobs" ] || fail "no job ids in: $resubmission"
wait_for_jobs "$jobs" 300 || fail "the resubmitted jobs did not end"
grep -q "52 done, 0 failed, 0 missing" "$ensembles/on slurm/slurm/status.txt" || fail "members still missing"
same_results "$ensembles/here" "$ensembles/on slurm" || fail "results differ from the run here"
echo "Slurm results equal those of the run here, also after a cancelled task and its resubmission."
