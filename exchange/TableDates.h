// SPDX-License-Identifier: GPL-3.0-or-later
// Where a table keeps its dates: an ISO date column, or a year and a day-of-year column.
#pragma once

#include "exchange/CivilDate.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kestrin {

class TableDates {
public:
    // Finds the date columns in a header: "date", or "year" with "doy", "yday", "jday" or
    // "day_of_year". Throws std::runtime_error when there are none.
    explicit TableDates(const std::vector<std::string_view>& header);

    // The date of a line's fields. Throws ParseError naming the field.
    CivilDate dateOf(const std::vector<std::string_view>& fields) const;

    // The last column the dates are read from.
    int lastColumn() const;

private:
    int mDate = -1;
    int mYear = -1;
    int mYearDay = -1;
};

} // namespace kestrin
