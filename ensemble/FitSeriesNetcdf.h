// SPDX-License-Identifier: GPL-3.0-or-later
// fit-series.nc: each treatment's measured states on every day of its run at a fit's values,
// with the measured points, as CF NetCDF.
#pragma once

#include "calibrator/MeasuredTreatments.h"
#include "fitting/MeasuredSeries.h"

#include <string>
#include <vector>

namespace kestrin {

// The name of a series' variables: the state and the treatment, as in Cf_1, with every character
// a NetCDF name does not take made '_'.
std::string fitSeriesVariableName(const MeasuredSeries& series);

// Writes `daily` (one per series, in the series' order) on one `time` coordinate, the union of
// the days of every treatment (not a number where a treatment does not run), as STATE_TREATMENT;
// each series' measured points on a dimension obs_STATE_TREATMENT of their own, their days in
// obs_day_STATE_TREATMENT and their values in obs_STATE_TREATMENT. `title` says at which values.
// Written beside and renamed; throws EFileError.
void writeFitSeriesNetcdf(const std::string& fileName, const std::string& title,
                          const std::vector<MeasuredSeries>& series,
                          const std::vector<MeasuredTreatments::DailyValues>& daily);

} // namespace kestrin
