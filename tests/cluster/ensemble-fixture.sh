# SPDX-License-Identifier: GPL-3.0-or-later
# A small ensemble of the example forest and the comparison of two ensembles' results, for the
# tests that run one on a cluster's engines. Source this file; ENSEMBLE is ostrel-ensemble and
# EXAMPLES the examples folder.

# make_small_ensemble FOLDER: 52 members of two-year runs, with a series.
make_small_ensemble() {
    "$ENSEMBLE" create "$1" --params "$EXAMPLES/forest.par" --drivers "$EXAMPLES/forest.drr" --start 1 --stop 730 \
        --reset-states 365 --ranges "$EXAMPLES/ensemble/ranges.txt" --method morris --trajectories 4 --seed 7 \
        --measure NepT@730 --measure "Cf:mean@366-730" --series LAI > /dev/null
}

# member_records FOLDER [MEMBER]: each member's record (or MEMBER's alone) in the order of the
# members, the first one the record files hold of each, as the readers take them.
member_records() {
    cat "$1"/results/*.rec | awk -v only="${2:-}" '
        function keep() { if (!(member in records)) records[member] = text; if (member + 0 > count) count = member + 0 }
        /^record / { if (text != "") keep(); text = ""; member = "" }
        member == "" && /^member / { member = $2 }
        { text = text $0 "\n" }
        END {
            if (text != "") keep()
            for (m = 1; m <= count; m++)
                if ((m in records) && (only == "" || only == m)) printf "%s", records[m]
        }'
}

# same_results EXPECTED ACTUAL: every member's record and the analysis, byte for byte.
same_results() {
    local name
    cmp -s <(member_records "$1") <(member_records "$2") || { echo "results differ: $1 $2" >&2; return 1; }
    for name in indices.csv members.csv X.txt Y.txt ensemble.nc; do
        cmp -s "$1/$name" "$2/$name" || { echo "$name differs: $1 $2" >&2; return 1; }
    done
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# make_small_fit FOLDER METHOD_OPTIONS...: a fit of gf and gr to a few measurements of the
# example's two treatments, cut to 600 days so that each evaluation is quick.
make_small_fit() {
    local folder=$1 inputs
    shift
    inputs="$(dirname "$folder")/fit-inputs"
    if [ ! -d "$inputs" ]; then
        mkdir -p "$inputs"
        sed -e 's/, 1, 1095,/, 1, 600,/' -e 's|\.\./forest\.drr|forest.drr|' "$EXAMPLES/calibration/calibration.bch" \
            > "$inputs/calibration.bch"
        cp "$EXAMPLES/forest.drr" "$EXAMPLES/calibration/doubled-n.drr" "$EXAMPLES/calibration/start.par" "$inputs/"
        printf '%s\n' "Treatment, Day, State, Value, State, Value" "1, 100, Cf, 1.8E+002" \
            "1, 200, Cf, 1.903709133625E+002, Cr, 9.436897957571E+002" \
            "1, 565, Cf, 2.048962537513E+002, Cr, 9.929933602243E+002" \
            "2, 200, Cf, 1.939339413440E+002, Cr, 9.446372043032E+002" > "$inputs/measured.dat"
        printf '%s\n' "gf 20000 80000" "gr 5000 20000" > "$inputs/ranges.txt"
    fi
    "$ENSEMBLE" create "$folder" --batch "$inputs/calibration.bch" --measured "$inputs/measured.dat" \
        --ranges "$inputs/ranges.txt" --seed 5 --error Cr=2% "$@" > /dev/null
}

# same_fit EXPECTED ACTUAL: the search's state and the analysis, byte for byte.
same_fit() {
    local name
    for name in search.txt evaluations.csv fit-statistics.csv "$3"; do
        cmp -s "$1/$name" "$2/$name" || { echo "$name differs: $1 $2" >&2; return 1; }
    done
}
