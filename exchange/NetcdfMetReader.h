// SPDX-License-Identifier: GPL-3.0-or-later
// CF-NetCDF meteorology of one site, as PEcAn's standard and ERA5 or CMIP extractions write
// it: variables by their CF names, time from its units and calendar.
#pragma once

#include "exchange/MetSeries.h"

#include <string>

namespace kestrin {

// The days of the file in the standard: daily maximum and minimum of air_temperature (or
// air_temperature_max and _min), the daily means of the fluxes, CO2 and soil temperature, each
// converted from its units attribute. The calendars standard, gregorian, proleptic_gregorian,
// noleap and 365_day are read; 360_day and others are refused. Throws EFileError naming the
// file, the variable and, for a value, its time.
MetSeries readNetcdfMet(const std::string& fileName);

} // namespace kestrin
