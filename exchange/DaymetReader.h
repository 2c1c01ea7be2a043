// SPDX-License-Identifier: GPL-3.0-or-later
// Daymet's single-pixel tables: metadata lines, then a header of year, yday and the variables
// with their units, then one line per day of 365-day years.
#pragma once

#include "exchange/MetSeries.h"

#include <string_view>

namespace kestrin {

// True when a line of the text's first lines is Daymet's header (year, yday, and tmax).
bool looksLikeDaymet(std::string_view text);

// The days of the table, in the standard; the day's radiation is srad × dayl (srad is the mean
// over the daylight hours). Throws EFileError naming the file, line and text.
MetSeries readDaymet(std::string_view text, std::string_view fileName);

} // namespace kestrin
