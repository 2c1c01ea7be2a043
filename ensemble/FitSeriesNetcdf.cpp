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

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kTimeUnits = "days since 0001-01-01 00:00:00";

void writeTimeAttributes(const NetcdfWriter& file, int variable, const std::string& longName)
{
    file.text(variable, "long_name", longName);
    file.text(variable, "units", kTimeUnits);
    file.text(variable, "calendar", "365_day");
}

void writeStateAttributes(const NetcdfWriter& file, int variable, const std::string& longName,
                          const std::string& modelUnits)
{
    file.text(variable, "long_name", longName);
    if (const std::optional<CfUnit> unit = cfUnitOf(modelUnits))
        file.text(variable, "units", std::string(unit->units));
    file.text(variable, "model_units", modelUnits);
}

} // namespace

std::string fitSeriesVariableName(const MeasuredSeries& series)
{
    std::string name = series.state + "_" + series.treatment;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            c = '_';
    return name;
}

void writeFitSeriesNetcdf(const std::string& fileName, const std::string& title,
                          const std::vector<MeasuredSeries>& series,
                          const std::vector<MeasuredTreatments::DailyValues>& daily)
{
    std::vector<double> times;
    for (const MeasuredTreatments::DailyValues& values : daily)
        times.insert(times.end(), values.days.begin(), values.days.end());
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    ScratchWriting scratch(fileName);
    NetcdfWriter file(scratch.scratchName());
    const int nc = file.id();
    file.text(NC_GLOBAL, "Conventions", "CF-1.8");
    file.text(NC_GLOBAL, "title", title);
    file.text(NC_GLOBAL, "source", "Kestrin Tovara model 6.4.4.3, ostrel-ensemble");
    const int timeDim = file.dimension("time", times.size());
    const int timeVar = file.define("time", NC_DOUBLE, {timeDim});
    writeTimeAttributes(file, timeVar, "model day");
    file.text(timeVar, "standard_name", "time");
    file.text(timeVar, "axis", "T");

    struct SeriesVariables {
        int simulated = 0;
        int measuredDay = 0;
        int measured = 0;
    };
    std::vector<SeriesVariables> variables;
    for (const MeasuredSeries& one : series) {
        const std::string name = fitSeriesVariableName(one);
        const VariableLabel label = variableLabel(one.state);
        const std::string what = label.name + " (" + one.state + "), treatment " + one.treatment;
        SeriesVariables ids;
        ids.simulated = file.define(name, NC_DOUBLE, {timeDim});
        writeStateAttributes(file, ids.simulated, what + ", simulated", label.units);
        file.check(nc_put_att_double(nc, ids.simulated, "_FillValue", NC_DOUBLE, 1, &kMissing));
        const int obsDim = file.dimension("obs_" + name, one.days.size());
        ids.measuredDay = file.define("obs_day_" + name, NC_DOUBLE, {obsDim});
        writeTimeAttributes(file, ids.measuredDay, "day of each measurement of " + what);
        ids.measured = file.define("obs_" + name, NC_DOUBLE, {obsDim});
        writeStateAttributes(file, ids.measured, what + ", measured", label.units);
        file.text(ids.measured, "coordinates", "obs_day_" + name);
        variables.push_back(ids);
    }
    file.check(nc_enddef(nc));

    file.check(nc_put_var_double(nc, timeVar, times.data()));
    std::vector<double> row(times.size());
    for (std::size_t s = 0; s < series.size(); ++s) {
        std::fill(row.begin(), row.end(), kMissing);
        for (std::size_t i = 0; i < daily[s].days.size(); ++i) {
            const auto at = std::lower_bound(times.begin(), times.end(), daily[s].days[i]);
            row[static_cast<std::size_t>(at - times.begin())] = daily[s].values[i];
        }
        file.check(nc_put_var_double(nc, variables[s].simulated, row.data()));
        const std::vector<double> days(series[s].days.begin(), series[s].days.end());
        file.check(nc_put_var_double(nc, variables[s].measuredDay, days.data()));
        file.check(nc_put_var_double(nc, variables[s].measured, series[s].values.data()));
    }
    file.close();
    scratch.renameIntoPlace();
}

} // namespace kestrin
