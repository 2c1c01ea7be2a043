// SPDX-License-Identifier: GPL-3.0-or-later
// Any table of daily climate with a header: a date column and one column per driver, named by
// the user with its unit.
#pragma once

#include "exchange/ColumnMapping.h"
#include "exchange/MetSeries.h"

#include <string_view>
#include <vector>

namespace kestrin {

// The days of the table in the standard, each mapped column converted from its unit (the
// driver's own unit in the model when none is given) through UDUNITS. Empty fields, NA, NaN
// and -9999 are missing values. Throws EFileError naming the file, line and text; a mapping of a
// symbol that is no climate driver, or of a column the header lacks, names the header line.
MetSeries readCsvClimate(std::string_view text, std::string_view fileName, const std::vector<ColumnMapping>& columns);

} // namespace kestrin
