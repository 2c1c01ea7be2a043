#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fits on a real one-node Slurm cluster: a DREAM and an SCE-UA fit submitted with `slurm --submit`
# run to their end; a job warned of its time limit (the warning sent through Slurm) resubmits
# itself and the fit goes on to its end; a run that fails is not resubmitted. The files must
# equal those of `run --jobs 1` on this machine, byte for byte, and status says where the jobs stand.
# Usage: slurm-fit-test.sh OSTREL_ENSEMBLE EXAMPLES_FOLDER
set -u
ENSEMBLE=$1
EXAMPLES=$2
here=$(dirname "$0")
. "$here/one-node-slurm.sh"
. "$here/ensemble-fixture.sh"

work=$(mktemp -d)
start_test_cluster "$work"

# submit FOLDER [OPTION...]: the job id `slurm --submit` gives.
submit() {
    local folder=$1 said
    shift
    said=$("$ENSEMBLE" slurm "$folder" --submit "$@") || fail "slurm --submit $folder: $said"
    sed -n 's/^Submitted job \([0-9]*\)\.$/\1/p' <<< "$said"
}

# wait_for_step FOLDER PATTERN: until a line of the fit's jobs file matches; false after 5 minutes.
wait_for_step() {
    for _ in $(seq 600); do
        grep -qE "$2" "$1/slurm/jobs.txt" 2> /dev/null && return 0
        sleep 0.5
    done
    return 1
}

# Blanks and a quote in the folder's name: the script must keep it one word.
fits="$work/fits of Jo's site"
dream="--method dream --chains 3 --generations 12"
sce="--method sce --max-evaluations 60"
long="--method dream --chains 3 --generations 300"
for name in dream sce long; do
    make_small_fit "$fits/$name here" ${!name} || fail "create $name"
    make_small_fit "$fits/$name on slurm" ${!name} || fail "create $name"
    "$ENSEMBLE" run "$fits/$name here" --jobs 1 --quiet || fail "run $name"
    "$ENSEMBLE" analyse "$fits/$name here" > /dev/null || fail "analyse $name"
done

# A time no longer than the warning is refused, and nothing is written.
"$ENSEMBLE" slurm "$fits/sce on slurm" --time 5 --warning 300 2> "$work/refusal" && fail "--time below the warning"
grep -q "no longer than the warning" "$work/refusal" || fail "the refusal: $(cat "$work/refusal")"
[ ! -e "$fits/sce on slurm/slurm" ] || fail "a refused slurm wrote its folder"

# To the end: one job of as many CPUs as chains or complexes.
dream_job=$(submit "$fits/dream on slurm" --time 10 --warning 60)
sce_job=$(submit "$fits/sce on slurm" --time 0:10:00 --warning 60)
[ -n "$dream_job" ] && [ -n "$sce_job" ] || fail "no job ids"
grep -q "^#SBATCH --cpus-per-task=3$" "$fits/dream on slurm/slurm/fit.sh" || fail "not one CPU a chain"
grep -q "^#SBATCH --cpus-per-task=4$" "$fits/sce on slurm/slurm/fit.sh" || fail "not one CPU a complex"
grep -q "^#SBATCH --signal=B:USR1@60$" "$fits/dream on slurm/slurm/fit.sh" || fail "no warning signal"
wait_for_jobs "$dream_job,$sce_job" 300 || fail "the jobs did not end"
for name in dream sce; do
    grep -q "^ended " "$fits/$name on slurm/slurm/jobs.txt" || fail "$name did not end: $(cat "$fits/$name on slurm/slurm/jobs.txt")"
    "$ENSEMBLE" analyse "$fits/$name on slurm" > /dev/null || fail "analyse $name on slurm"
done
same_fit "$fits/dream here" "$fits/dream on slurm" chains.csv || fail "DREAM on Slurm differs from the run here"
same_fit "$fits/sce here" "$fits/sce on slurm" fit.csv || fail "SCE-UA on Slurm differs from the run here"
status=$("$ENSEMBLE" status "$fits/dream on slurm") || fail "status"
grep -q "^On Slurm: job $dream_job (0 resubmitted at the time limit)" <<< "$status" || fail "status: $status"
grep -q "^Last step: The fit ended in job $dream_job at " <<< "$status" || fail "status: $status"

# The warning of the time limit, sent through Slurm once a few generations are told: the job
# resubmits itself, stops after the evaluations in progress, and the next job ends the fit.
long_job=$(submit "$fits/long on slurm" --time 10 --warning 60)
for _ in $(seq 3000); do
    [ -d "$fits/long on slurm/chains/001/000020" ] && break
    sleep 0.1
done
scancel --signal=USR1 --batch "$long_job" || fail "scancel --signal"
wait_for_step "$fits/long on slurm" "^submitted [0-9]+ .* after $long_job$" || fail "no resubmission"
status=$("$ENSEMBLE" status "$fits/long on slurm") || fail "status"
grep -q "^On Slurm: jobs $long_job, [0-9]* (1 resubmitted at the time limit)" <<< "$status" || fail "status: $status"
wait_for_step "$fits/long on slurm" "^ended " || fail "the resubmitted job did not end the fit"
steps=$(awk '{ print $1 }' "$fits/long on slurm/slurm/jobs.txt" | tr '\n' ' ')
[ "$steps" = "submitted started time-limit submitted stopped started ended " ] || fail "the jobs' steps: $steps"
grep -q "^stopped $long_job .* by time-limit$" "$fits/long on slurm/slurm/jobs.txt" || fail "not stopped for the time limit"
"$ENSEMBLE" analyse "$fits/long on slurm" > /dev/null || fail "analyse long on slurm"
same_fit "$fits/long here" "$fits/long on slurm" chains.csv || fail "the resubmitted fit differs from the run here"

# A run that fails (here its search state spoiled while the job is held) is not resubmitted,
# and a second job for a fit that has one waiting is refused.
make_small_fit "$fits/failing" $long || fail "create failing"
failing_job=$(submit "$fits/failing" --time 10 --warning 60 --sbatch-option --hold)
"$ENSEMBLE" slurm "$fits/failing" --submit --time 10 --warning 60 2> "$work/refusal" && fail "a second job was submitted"
grep -q "still" "$work/refusal" || fail "the refusal of a second job: $(cat "$work/refusal")"
echo "not a state" > "$fits/failing/search.txt"
scontrol release "$failing_job" || fail "release"
wait_for_jobs "$failing_job" 300 || fail "the failing job did not end"
rm "$fits/failing/search.txt"
grep -q "^failed $failing_job .* exit 2$" "$fits/failing/slurm/jobs.txt" || fail "not failed: $(cat "$fits/failing/slurm/jobs.txt")"
grep -q "after $failing_job" "$fits/failing/slurm/jobs.txt" && fail "a failed run was resubmitted"
status=$("$ENSEMBLE" status "$fits/failing") || fail "status"
grep -q "^Last step: job $failing_job failed at .* (exit 2); it was not resubmitted" <<< "$status" || fail "status: $status"
echo "Fits on Slurm equal those run here, also across a resubmission at the time limit; a failed run stops."
