// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a driver file covers a run.
#include "engine/DriverCoverage.h"

#include "files/DriverFile.h"
#include "engine/RunFailureReport.h"
#include "files/FieldFormats.h"
#include "model/stypes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

namespace kestrin {

namespace {

// The first time a run looks the drivers up: its start, or with repeated drivers the earliest
// time within a period that the run reaches (a period's second step looks up at one step).
double firstLookup(double startTime, double stopTime, const TRunOptions& options)
{
    if (!options.RepeatDrivers || options.RepeatDriverTime <= 0)
        return startTime;
    const double period = options.RepeatDriverTime;
    double withinPeriod = startTime - period * std::trunc(startTime / period);
    if (withinPeriod == 0)
        withinPeriod = period;
    if (stopTime >= period * (std::trunc(startTime / period) + 1))
        withinPeriod = std::min(withinPeriod, options.IntegratorTimeStep);
    return withinPeriod;
}

} // namespace

std::optional<DriverSpan> driverSpan(const std::string& fileName)
{
    std::error_code ignored;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ignored))
        return std::nullopt;
    std::optional<DriverSpan> span;
    drivearray values = DriverArray;
    try {
        OpenDriverFile(fileName, ModelDef.numdrive, values, false);
        double time = 0;
        while (ReadDriverLine(time, ModelDef.numdrive, values)) {
            if (!span)
                span = DriverSpan{std::fabs(time), std::fabs(time)};
            span->last = std::fabs(time);
        }
        CloseDriverFile();
    } catch (const std::exception&) {
        CloseDriverFile();
        return std::nullopt;
    }
    return span;
}

std::string driverCoverageNote(const DriverSpan& span, double startTime, double stopTime, const TRunOptions& options)
{
    std::string note;
    const double firstTime = firstLookup(startTime, stopTime, options);
    if (span.first > firstTime) {
        const std::string from =
            options.RepeatDrivers ? "the start of each repeat period" : "the start time, " + G15(startTime).str() + ",";
        note = "The drivers begin at time " + timeWithUnit(span.first) + ": their first values are held from " + from
               + " to " + G15(span.first).str() + ".";
    }
    // Each step looks the drivers up at its start; the last step starts at the stop time.
    double lastLookup = stopTime;
    if (options.RepeatDrivers && options.RepeatDriverTime > 0)
        lastLookup = std::min<double>(lastLookup, options.RepeatDriverTime);
    if (span.last >= lastLookup)
        return note;
    const std::string until = options.RepeatDrivers ? "the end of each repeat period, " + G15(lastLookup).str()
                                                    : "the stop time, " + G15(stopTime).str();
    return note + (note.empty() ? "" : " ") + "The drivers end at time " + timeWithUnit(span.last)
           + ": their last values are held from " + G15(std::max(span.last, startTime)).str() + " to " + until + ".";
}

} // namespace kestrin
