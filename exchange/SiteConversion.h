// SPDX-License-Identifier: GPL-3.0-or-later
// From the standard series of one or more sources to the model's driver records: the model's
// calendar, the chosen days, the gaps filled, what the sources lack filled in a stated way,
// the units the model reads, and the check of the result.
#pragma once

#include "exchange/Co2Supply.h"
#include "exchange/DriverChecks.h"
#include "exchange/DriverRecords.h"
#include "exchange/GapFilling.h"
#include "exchange/MetSeries.h"
#include "exchange/ModelCalendar.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The time constant of the filter that makes a soil temperature from the air's.
inline constexpr double kSoilTemperatureTimeConstantDays = 15;

struct ConversionOptions {
    std::optional<CivilDate> from; // day 1; the sources' first day when not given
    std::optional<CivilDate> to;   // the last day; the sources' last when not given
    LeapPolicy leap = LeapPolicy::DropFebruary29;
    int maxFillDays = 3;
    Co2Supply co2;                                 // replaces the sources' CO2 when given
    std::optional<std::array<double, 2>> ndepPerYear; // NH4 and NO3, g N m-2 yr-1
};

struct DriverConversion {
    std::vector<DriverRecord> records; // as the file holds them
    std::vector<CivilDate> dates;      // of each record
    std::vector<CivilDate> droppedLeapDays;
    FilledDays filled{};
    std::vector<std::string> summary; // what was done, line by line
    DriverCheck check;
};

// Converts the sources (each in the standard, in the order given: where two hold the same
// quantity on a day, the first one's value is taken). Throws EFileError naming the source and
// what it lacks, or the driver and dates of a gap that cannot be filled.
DriverConversion convertToDrivers(std::vector<MetSeries> sources, const ConversionOptions& options);

// The soil temperature the filter makes from daily mean air temperatures (same units).
std::vector<double> soilTemperatureFromAir(const std::vector<double>& meanAir);

} // namespace kestrin
