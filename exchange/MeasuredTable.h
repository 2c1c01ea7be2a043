// SPDX-License-Identifier: GPL-3.0-or-later
// A spreadsheet's measurements as the calibrator's measured-data file: a long table (date or
// day, state, value) or a wide one (date or day, one column per state).
#pragma once

#include "exchange/ColumnMapping.h"
#include "exchange/ModelCalendar.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct MeasuredTableOptions {
    CivilDate startDate;                 // the run's day 1
    LeapPolicy leap = LeapPolicy::DropFebruary29;
    int treatment = 1;
    std::vector<ColumnMapping> columns; // wide: state = column; long: state = the text naming it
};

struct MeasuredDay {
    long day = 0;
    std::vector<std::pair<int, double>> values; // state index and value in the model's units
};

struct MeasuredConversion {
    std::vector<MeasuredDay> days; // in ascending order
    std::vector<int> states;       // measured on every day, in the table's order
    bool longTable = false;
};

// Reads the table. A column "date" (YYYY-MM-DD) is turned into the model's day numbers from the
// start date; a column "day" holds them already. A long table has columns "state" and "value"
// (and "unit" optionally). Values are converted from their unit to the catalogue's through
// UDUNITS. Throws EFileError naming the file, line and text: a state the model does not know,
// a unit that is not the state's, a day before the start or the leap day left out, a day
// measured twice, days measuring different states, more days than the calibrator holds.
MeasuredConversion readMeasuredTable(std::string_view text, std::string_view fileName,
                                     const MeasuredTableOptions& options);

// The measured-data file's text: its heading line, then one line per day.
std::string measuredDataText(const MeasuredConversion& measured, int treatment);

} // namespace kestrin
