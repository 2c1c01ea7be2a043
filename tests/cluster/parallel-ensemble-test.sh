#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An ensemble run by the GNU parallel command that `ostrel-ensemble parallel` prints, run as
# printed: the results must equal those of `run` on this machine, byte for byte, and the command
# run again resumes without running anything twice.
# Usage: parallel-ensemble-test.sh OSTREL_ENSEMBLE EXAMPLES_FOLDER
set -u
ENSEMBLE=$1
EXAMPLES=$2
here=$(dirname "$0")
. "$here/ensemble-fixture.sh"

command -v parallel > /dev/null || { echo "Skipped: GNU parallel is not installed (Debian: parallel)."; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ensembles="$work/ensembles of Jo's site"
make_small_ensemble "$ensembles/here" || fail "create"
cp -r "$ensembles/here" "$ensembles/by parallel"
"$ENSEMBLE" run "$ensembles/here" --jobs 2 --quiet || fail "run"
"$ENSEMBLE" analyse "$ensembles/here" > /dev/null || fail "analyse"

# Through parallel's --sshlogin machinery (":" is this machine), as on machines sharing the folder.
command=$("$ENSEMBLE" parallel "$ensembles/by parallel" --chunk 5 --jobs 3 --sshlogin : 2> /dev/null) || fail "parallel: $command"
grep -q -- " --jobs 3 --sshlogin : " <<< "$command" || fail "parallel's options not passed on: $command"
bash -c "$command" < /dev/null || fail "the printed command: $command"
[ "$(grep -c . "$ensembles/by parallel/parallel/joblog.txt")" = 12 ] || fail "not one job per slice of 5"
bash -c "$command" < /dev/null || fail "the printed command, again"
[ "$(grep -c . "$ensembles/by parallel/parallel/joblog.txt")" = 12 ] || fail "the second run ran jobs again"
"$ENSEMBLE" analyse "$ensembles/by parallel" > /dev/null || fail "analyse"
same_results "$ensembles/here" "$ensembles/by parallel" || fail "results differ from the run here"
echo "GNU parallel's results equal those of the run here."
