// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a fit's simulated and measured series as CF NetCDF.
#include "ensemble/FitSeriesNetcdf.h"

#include "ensemble/Measure.h"
#include "ensemble/WriterScratch.h"
#include "files/NetcdfWriter.h"
#include "model/CfUnits.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <netcdf.h>

namespace kestrin {

namespace {

// Puts simulated and measured series into one NetCDF file. writeFitSeriesNetcdf merges the
// treatments' days into a single time axis, defines every dimension, variable and attribute, and
// only then writes the numbers, using the ids the define helpers returned. Everything goes to a
// scratch name first and is renamed at the end, so the final name does not receive a half-written
// file. kMissing fills the days on which a series has no simulated value.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kTimeUnits = "days since 0001-01-01 00:00:00";

void writeTimeAttributes(const NetcdfWriter& file, int variable, const std::string& longName)
{
    file.text(variable, "long_name", longName);
    file.text(variable, "units", kTimeUnits);
    // This calendar has no leap years, so day 365 after 0001-01-01 reads as 0002-01-01.
    file.text(variable, "calendar", "365_day");
}

} // namespace

std::string fitSeriesVariableName(const MeasuredSeries& series)
{
    std::string name = series.state + "_" + series.treatment;
    // The cast is needed because std::isalnum is undefined for the negative values a plain char
    // can hold. State Cf with treatment "high N" becomes Cf_high_N.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            c = '_';
    return name;
}

std::vector<double> unionOfDays(const std::vector<std::vector<double>>& days)
{
    std::vector<double> times;
    for (const std::vector<double>& one : days)
        times.insert(times.end(), one.begin(), one.end());
    // std::unique removes only neighbouring repeats, so the sort has to come first: days 1, 2, 3
    // and 2, 4 become 1, 2, 3, 4.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

FitTimeAxis defineFitTimeAxis(const NetcdfWriter& file, const std::string& title, std::size_t days)
{
    file.text(NC_GLOBAL, "Conventions", "CF-1.8");
    file.text(NC_GLOBAL, "title", title);
    file.text(NC_GLOBAL, "source", "Kestrin Tovara model 6.4.4.3, ostrel-ensemble");
    FitTimeAxis axis;
    axis.dimension = file.dimension("time", days);
    axis.variable = file.define("time", NC_DOUBLE, {axis.dimension});
    writeTimeAttributes(file, axis.variable, "model day");
    file.text(axis.variable, "standard_name", "time");
    file.text(axis.variable, "axis", "T");
    return axis;
}

std::string fitSeriesDescription(const MeasuredSeries& series)
{
    return variableLabel(series.state).name + " (" + series.state + "), treatment " + series.treatment;
}

void writeFitStateAttributes(const NetcdfWriter& file, int variable, const std::string& longName,
                             const MeasuredSeries& series)
{
    const std::string modelUnits = variableLabel(series.state).units;
    file.text(variable, "long_name", longName);
    // A unit without a CF counterpart gets no units attribute; model_units below keeps the model's
    // own text in either case.
    if (const std::optional<CfUnit> unit = cfUnitOf(modelUnits))
        file.text(variable, "units", std::string(unit->units));
    file.text(variable, "model_units", modelUnits);
}

MeasuredPointVariables defineMeasuredPoints(const NetcdfWriter& file, const MeasuredSeries& series)
{
    const std::string name = fitSeriesVariableName(series);
    const std::string what = fitSeriesDescription(series);
    MeasuredPointVariables ids;
    // A dimension for each series lets series with different numbers of measurements share the
    // file without padding.
    const int obsDim = file.dimension("obs_" + name, series.days.size());
    ids.day = file.define("obs_day_" + name, NC_DOUBLE, {obsDim});
    writeTimeAttributes(file, ids.day, "day of each measurement of " + what);
    ids.value = file.define("obs_" + name, NC_DOUBLE, {obsDim});
    writeFitStateAttributes(file, ids.value, what + ", measured", series);
    file.text(ids.value, "coordinates", "obs_day_" + name);
    return ids;
}

void putMeasuredPoints(const NetcdfWriter& file, const MeasuredPointVariables& variables,
                       const MeasuredSeries& series)
{
    // nc_put_var_double reads contiguous doubles, which this copy provides.
    const std::vector<double> days(series.days.begin(), series.days.end());
    file.check(nc_put_var_double(file.id(), variables.day, days.data()));
    file.check(nc_put_var_double(file.id(), variables.value, series.values.data()));
}

void writeFitSeriesNetcdf(const std::string& fileName, const std::string& title,
                          const std::vector<MeasuredSeries>& series,
                          const std::vector<MeasuredTreatments::DailyValues>& daily)
{
    std::vector<std::vector<double>> days;
    for (const MeasuredTreatments::DailyValues& values : daily)
        days.push_back(values.days);
    const std::vector<double> times = unionOfDays(days);

    // Declared before the writer, so that on an exception the writer is destroyed first and the
    // scratch object after it.
    ScratchWriting scratch(fileName);
    NetcdfWriter file(scratch.scratchName(), fileName);
    const int nc = file.id();
    const FitTimeAxis time = defineFitTimeAxis(file, title, times.size());

    std::vector<int> simulated;
    std::vector<MeasuredPointVariables> measured;
    for (const MeasuredSeries& one : series) {
        simulated.push_back(file.define(fitSeriesVariableName(one), NC_DOUBLE, {time.dimension}));
        writeFitStateAttributes(file, simulated.back(), fitSeriesDescription(one) + ", simulated", one);
        // NetCDF wants the fill value in the variable's own type and set before any data are
        // written.
        file.check(nc_put_att_double(nc, simulated.back(), "_FillValue", NC_DOUBLE, 1, &kMissing));
        measured.push_back(defineMeasuredPoints(file, one));
    }
    // Ends define mode: the definitions above must be complete here, and the data calls follow.
    file.check(nc_enddef(nc));

    file.check(nc_put_var_double(nc, time.variable, times.data()));
    std::vector<double> row(times.size());
    // Series, daily values and both id lists are matched by position, so daily needs one entry per
    // series in the same order.
    for (std::size_t s = 0; s < series.size(); ++s) {
        std::fill(row.begin(), row.end(), kMissing);
        for (std::size_t i = 0; i < daily[s].days.size(); ++i) {
            // The axis is the union of these same days, so the search always lands on an equal
            // entry. With times 1, 2, 3, 4 and days 2, 4, the row becomes NaN, first value, NaN,
            // second value.
            const auto at = std::lower_bound(times.begin(), times.end(), daily[s].days[i]);
            row[static_cast<std::size_t>(at - times.begin())] = daily[s].values[i];
        }
        file.check(nc_put_var_double(nc, simulated[s], row.data()));
        putMeasuredPoints(file, measured[s], series[s]);
    }
    // Closing comes before the rename, so that the data are completely written when the file takes
    // its final name.
    file.close();
    scratch.renameIntoPlace();
}

} // namespace kestrin
