#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fits run by the loop that `ostrel-ensemble parallel` prints for a fit's folder, with GNU
# parallel: an SCE-UA and a DREAM fit, two loops at once on one folder, and a loop interrupted as
# Ctrl-C does and run again. The files must equal those of `run --jobs 1`, byte for byte.
# Usage: parallel-fit-test.sh OSTREL_ENSEMBLE EXAMPLES_FOLDER
set -u
ENSEMBLE=$1
EXAMPLES=$2
here=$(dirname "$0")
. "$here/ensemble-fixture.sh"

command -v parallel > /dev/null || { echo "Skipped: GNU parallel is not installed (Debian: parallel)."; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Blanks and a quote in the folder's name: the loop must keep it one word.
fits="$work/fits of Jo's site"
sce="--method sce --max-evaluations 60"
dream="--method dream --chains 3 --generations 12"
long="--method dream --chains 3 --generations 60"
for name in sce dream long; do
    make_small_fit "$fits/$name here" ${!name} || fail "create $name"
    "$ENSEMBLE" run "$fits/$name here" --jobs 1 --quiet || fail "run $name"
    "$ENSEMBLE" analyse "$fits/$name here" > /dev/null || fail "analyse $name"
done
for name in sce dream; do
    make_small_fit "$fits/$name by parallel" ${!name} || fail "create $name"
done
make_small_fit "$fits/sce by two loops" $sce || fail "create sce by two loops"
make_small_fit "$fits/long interrupted" $long || fail "create long interrupted"

# loop_of FOLDER [OPTION...]: the command that parallel prints for the fit.
loop_of() {
    local folder=$1
    shift
    "$ENSEMBLE" parallel "$folder" "$@" 2> /dev/null || fail "parallel $folder"
}

for name in sce dream; do
    command=$(loop_of "$fits/$name by parallel" --jobs 3)
    bash -c "$command" < /dev/null 2> "$work/log" || fail "the printed command of $name: $command: $(cat "$work/log")"
    grep -q "^Ended" "$work/log" || fail "$name: the loop did not say the fit ended: $(cat "$work/log")"
done
"$ENSEMBLE" analyse "$fits/sce by parallel" > /dev/null || fail "analyse sce"
"$ENSEMBLE" analyse "$fits/dream by parallel" > /dev/null || fail "analyse dream"
same_fit "$fits/sce here" "$fits/sce by parallel" fit.csv || fail "SCE-UA by parallel differs from the run here"
same_fit "$fits/dream here" "$fits/dream by parallel" chains.csv || fail "DREAM by parallel differs from the run here"

# Two loops at once, one through parallel's --sshlogin machinery (":" is this machine).
first=$(loop_of "$fits/sce by two loops")
second=$(loop_of "$fits/sce by two loops" --sshlogin : --jobs 2)
bash -c "$first" < /dev/null 2> /dev/null & one=$!
bash -c "$second" < /dev/null 2> /dev/null || fail "the second of two loops"
wait $one || fail "the first of two loops"
"$ENSEMBLE" analyse "$fits/sce by two loops" > /dev/null || fail "analyse sce by two loops"
same_fit "$fits/sce here" "$fits/sce by two loops" fit.csv || fail "two loops at once differ from the run here"

# Ctrl-C, as the terminal sends it to the loop's process group, once a few generations are told;
# the loop run again goes on to the same files.
command=$(loop_of "$fits/long interrupted")
set -m
bash -c "$command" < /dev/null 2> /dev/null & loop=$!
set +m
for _ in $(seq 3000); do
    [ -d "$fits/long interrupted/chains/001/000006" ] && break
    sleep 0.1
done
kill -INT -- -$loop
wait $loop && fail "the interrupted loop ended as if it had finished"
grep -q "^generation [0-9]" "$fits/long interrupted/search.txt" || fail "no search state after the interruption"
status=$("$ENSEMBLE" status "$fits/long interrupted") || fail "status"
grep -q "^Not ended" <<< "$status" || fail "the interrupted fit had ended already: $status"
bash -c "$command" < /dev/null 2> /dev/null || fail "the loop run again"
"$ENSEMBLE" analyse "$fits/long interrupted" > /dev/null || fail "analyse long interrupted"
same_fit "$fits/long here" "$fits/long interrupted" chains.csv || fail "the interrupted loop differs from the run here"
echo "Fits by GNU parallel equal those run here, also two loops at once and a loop interrupted."
