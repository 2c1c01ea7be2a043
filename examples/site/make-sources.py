#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the example site's first three years of drivers (../forest.drr) as a Daymet
single-pixel table, a FLUXNET half-hourly file and a station table of its own, in each
format's layout and units, so that ostrel-data can turn each back into a driver file."""
import math
import sys

DAYS = 3 * 365
FIRST_YEAR = 2001  # three years without a leap day, so the days match the example's own


def drivers():
    with open("../forest.drr") as f:
        lines = f.read().splitlines()[2:]
    for line in lines[:DAYS]:
        v = [float(x) for x in line.split()]
        yield dict(day=int(v[0]), ca=v[1], tmax=v[2], tmin=v[3], ts=v[4], ppt=v[5], ii=v[6])


def date_of(day):
    import datetime
    return datetime.date(FIRST_YEAR, 1, 1) + datetime.timedelta(days=day - 1)


def day_length(yday):
    return 43200 + 16000 * math.sin(2 * math.pi * (yday - 80) / 365)


def daymet(rows):
    with open("daymet.csv", "w") as f:
        f.write("Latitude: 42.5378  Longitude: -72.1715\n")
        f.write("X & Y on Lambert Conformal Conic: 1949766.50 443437.62\n")
        f.write("Tile: 11934\nElevation: 340 meters\n")
        f.write(f"All years; all days; {FIRST_YEAR}-{FIRST_YEAR + 2}\n")
        f.write("How to cite: see the Daymet site.\n\n")
        f.write("year,yday,dayl (s),prcp (mm/day),srad (W/m^2),swe (kg/m^2),tmax (deg c),tmin (deg c),vp (Pa)\n")
        for r in rows:
            d = date_of(r["day"])
            yday = d.timetuple().tm_yday
            dayl = day_length(yday)
            srad = r["ii"] * 1e6 / dayl
            f.write(f"{d.year},{yday},{dayl!r},{r['ppt']!r},{srad!r},0.00,{r['tmax']!r},{r['tmin']!r},800.00\n")


def fluxnet(rows):
    with open("FLX_US-Xex_FLUXNET2015_FULLSET_HH_2001-2003_1-4.csv", "w") as f:
        f.write("TIMESTAMP_START,TIMESTAMP_END,TA_F,TA_F_QC,SW_IN_F,SW_IN_F_QC,P_F,P_F_QC,"
                "CO2_F_MDS,CO2_F_MDS_QC,TS_F_MDS_1,TS_F_MDS_1_QC\n")
        for r in rows:
            d = date_of(r["day"])
            for step in range(48):
                start = f"{d:%Y%m%d}{step // 2:02d}{30 * (step % 2):02d}"
                end_minutes = (step + 1) * 30
                end_date = d if end_minutes < 1440 else date_of(r["day"] + 1)
                end = f"{end_date:%Y%m%d}{(end_minutes // 60) % 24:02d}{end_minutes % 60:02d}"
                # The minimum at 04:00 and the maximum at 14:00 are the day's own values.
                shape = (1 - math.cos(2 * math.pi * (step - 8) / 20)) / 2 if 8 <= step <= 28 else \
                    (1 - math.cos(2 * math.pi * (step - 28 if step > 28 else step + 20) / 28)) / 2
                ta = r["tmin"] + (r["tmax"] - r["tmin"]) * (1 - shape if step > 28 or step < 8 else shape)
                if step == 8:
                    ta = r["tmin"]
                if step == 28:
                    ta = r["tmax"]
                ta = min(max(ta, r["tmin"]), r["tmax"])
                sw = r["ii"] * 1e6 / 86400  # the mean of the day's steps
                f.write(f"{start},{end},{ta!r},0,{sw!r},0,{r['ppt'] / 48!r},0,{r['ca']!r},0,{r['ts']!r},0\n")


def station(rows):
    with open("station.csv", "w") as f:
        f.write("date,rad_J_m2,t_max_K,t_min_K,rain_kg_m2_s,co2_mol_mol,soil_K\n")
        for r in rows:
            f.write(f"{date_of(r['day']).isoformat()},{r['ii'] * 1e6!r},{r['tmax'] + 273.15!r},"
                    f"{r['tmin'] + 273.15!r},{r['ppt'] / 86400!r},{r['ca'] * 1e-6!r},{r['ts'] + 273.15!r}\n")


rows = list(drivers())
daymet(rows)
fluxnet(rows)
station(rows)
print("Wrote daymet.csv, FLX_US-Xex_FLUXNET2015_FULLSET_HH_2001-2003_1-4.csv and station.csv", file=sys.stderr)
