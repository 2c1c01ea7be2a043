// SPDX-License-Identifier: GPL-3.0-or-later
// fit-series.nc: each treatment's measured states on every day of its run at a fit's values,
// with the measured points, as CF NetCDF.
#pragma once

#include "calibrator/MeasuredTreatments.h"
#include "fitting/MeasuredSeries.h"

#include <cstddef>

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

// The parts fit-series.nc shares with the fit's other NetCDF files.
class NetcdfWriter;

// Every day of `days` (one list per series), sorted, once.
std::vector<double> unionOfDays(const std::vector<std::vector<double>>& days);
// The global attributes (CF-1.8, `title`, the model) and the `time` coordinate of `days` days;
// returns its dimension and variable.
struct FitTimeAxis {
    int dimension = 0;
    int variable = 0;
};
FitTimeAxis defineFitTimeAxis(const NetcdfWriter& file, const std::string& title, std::size_t days);
// "Foliar carbon (Cf), treatment 1" and the state's model units.
std::string fitSeriesDescription(const MeasuredSeries& series);
// long_name, the CF units where the model's have one, and model_units, of the series' state.
void writeFitStateAttributes(const NetcdfWriter& file, int variable, const std::string& longName,
                             const MeasuredSeries& series);
// A series' measured points on a dimension of their own, obs_day_NAME and obs_NAME.
struct MeasuredPointVariables {
    int day = 0;
    int value = 0;
};
MeasuredPointVariables defineMeasuredPoints(const NetcdfWriter& file, const MeasuredSeries& series);
void putMeasuredPoints(const NetcdfWriter& file, const MeasuredPointVariables& variables,
                       const MeasuredSeries& series);

} // namespace kestrin
