# A small ensemble of the example forest and the comparison of two ensembles' results, for the
# tests that run one on a cluster's engines. Source this file; ENSEMBLE is ostrel-ensemble and
# EXAMPLES the examples folder.

# make_small_ensemble FOLDER: 52 members of two-year runs, with a series.
make_small_ensemble() {
    "$ENSEMBLE" create "$1" --params "$EXAMPLES/forest.par" --drivers "$EXAMPLES/forest.drr" --start 1 --stop 730 \
        --reset-states 365 --ranges "$EXAMPLES/ensemble/ranges.txt" --method morris --trajectories 4 --seed 7 \
        --measure NepT@730 --measure "Cf:mean@366-730" --series LAI > /dev/null
}

# same_results EXPECTED ACTUAL: every member's result file and the analysis, byte for byte.
same_results() {
    local name
    diff -r "$1/results" "$2/results" > /dev/null || { echo "results differ: $1 $2" >&2; return 1; }
    for name in indices.csv members.csv X.txt Y.txt ensemble.nc; do
        cmp -s "$1/$name" "$2/$name" || { echo "$name differs: $1 $2" >&2; return 1; }
    done
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
