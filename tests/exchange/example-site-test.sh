#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The example site's README, in a scratch copy: the three sources made from the example's
# drivers become driver files, the FLUXNET file's and the station table's equal to the
# example's own to their 13 digits, and an exported output reads back with ncdump.
set -eu
data=$1
cli=$2
source_dir=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/examples/site"
cp "$source_dir/examples/forest.drr" "$source_dir/examples/forest.par" "$scratch/examples/"
cp "$source_dir/examples/site/make-sources.py" "$source_dir/examples/site/co2.txt" "$scratch/examples/site/"
cd "$scratch/examples/site"
/usr/bin/env python3 make-sources.py 2>/dev/null
"$data" drivers daymet.csv --output daymet.drr --co2 co2.txt --ndep 0.4,0.4 >/dev/null
"$data" drivers FLX_US-Xex_FLUXNET2015_FULLSET_HH_2001-2003_1-4.csv --output fluxnet.drr --ndep 0.4,0.4 >/dev/null
"$data" drivers station.csv --output station.drr --ndep 0.4,0.4 \
    --column II=rad_J_m2:J/m^2 --column Tamax=t_max_K:K --column Tamin=t_min_K:K \
    --column Ppt=rain_kg_m2_s:"kg m-2 s-1" --column Ca=co2_mol_mol:"mol mol-1" --column Ts=soil_K:K >/dev/null
/usr/bin/env python3 - <<'PY'
def records(name, count=1095):
    lines = open(name).read().splitlines()[2:2 + count]
    return [[float(x) for x in line.split()] for line in lines]
forest = records("../forest.drr")
for name in ("fluxnet.drr", "station.drr"):
    mine = records(name)
    assert len(mine) == len(forest), name
    for a, b in zip(mine, forest):
        for x, y in zip(a, b):
            assert abs(x - y) <= 1e-11 * max(1.0, abs(y)), (name, a[0], x, y)
daymet = records("daymet.drr")
assert len(daymet) == 1095 and all(abs(a[6] - b[6]) < 1e-9 * max(1, b[6]) for a, b in zip(daymet, forest))
PY
"$cli" --params ../forest.par --drivers station.drr --output station.out --start 1 --stop 30 --quiet
"$data" export station.out --output station.nc --start-date 2001-01-01 >/dev/null
ncdump -h station.nc | grep -q 'time:calendar = "365_day" ;'
ncdump -v Cf station.nc | grep -q 'Cf ='
echo "example site: the sources give the example's drivers back"
