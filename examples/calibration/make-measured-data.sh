#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the example calibration's inputs from the example site: the drivers of the treatment
# with doubled nitrogen deposition, the "measured" data (the model run with the site's own
# parameters, sampled on one summer day of each year) and the parameter file the calibration
# starts from (two parameters moved away from the site's values).
#
#   ./make-measured-data.sh [path of ostrel-cli]    (default: ../../build/programs/ostrel-cli)
set -eu
cd "$(dirname "$0")"
ostrel_cli=$(realpath "${1:-../../build/programs/ostrel-cli}")
export LC_ALL=C
years=3
stop=$((years * 365))

# Treatment 2: the first years of the site's climate with twice the NH4 and NO3 deposition.
awk -v last=$((stop + 5)) 'NR <= 2 { print; next }
    NR <= 2 + last { $8 = sprintf("%.15g", 2 * $8); $9 = sprintf("%.15g", 2 * $9); print }' \
    ../forest.drr > doubled-n.drr

# The true runs: the site's own parameters, with the yearly reset its README asks for.
"$ostrel_cli" --params ../forest.par --drivers ../forest.drr --output truth_t1.out \
    --start 1 --stop "$stop" --reset-states 365 --quiet
"$ostrel_cli" --params ../forest.par --drivers doubled-n.drr --output truth_t2.out \
    --start 1 --stop "$stop" --reset-states 365 --quiet

# Foliar carbon (Cf, column 20) and root carbon (Cr, column 23) on day 200 of each year.
{
    echo "Treatment, Day, State, Value, State, Value"
    for t in 1 2; do
        awk -v t="$t" 'NR > 2 && $1 % 365 == 200 { print t ", " $1 ", Cf, " $20 ", Cr, " $23 }' truth_t$t.out
    done
} > measured.dat
rm truth_t1.out truth_t2.out

# The calibration starts from a foliage growth rate of 30000 (true: 40000) and a root growth
# rate of 13000 (true: 10000).
awk '{ name = substr($0, 1, 25); sub(/ +$/, "", name)
       if (name == "Foliage growth rate") $0 = substr($0, 1, 26) sprintf("%-25s", "3.00000000000000E+004") substr($0, 52)
       if (name == "Root growth rate") $0 = substr($0, 1, 26) sprintf("%-25s", "1.30000000000000E+004") substr($0, 52)
       print }' ../forest.par > start.par
