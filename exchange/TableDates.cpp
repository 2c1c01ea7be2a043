// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a table's dates from its date columns.
#include "exchange/TableDates.h"

#include "exchange/CsvLines.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrin {

// Turns the fields of a table's line into a calendar date. The constructor looks the columns up
// once in the header, and a "date" column wins, so year and day columns are then not even looked
// for. dateOf later picks its branch by whether that column was found. It indexes the fields
// without a bounds check, so a line needs more fields than lastColumn() before it is passed in.
TableDates::TableDates(const std::vector<std::string_view>& header)
{
    mDate = findColumn(header, "date");
    if (mDate >= 0)
        return;
    mYear = findColumn(header, "year");
    // The order of this list decides, not that of the header: "doy" is taken even if "yday" stands
    // further left.
    for (const std::string_view name : {"doy", "yday", "jday", "day_of_year"})
        if (mYearDay < 0)
            mYearDay = findColumn(header, name);
    if (mYear < 0 || mYearDay < 0)
        throw std::runtime_error("The table has no date column: a column \"date\" (2004-02-29), or \"year\" with "
                                 "\"doy\", \"yday\", \"jday\" or \"day_of_year\"");
}

CivilDate TableDates::dateOf(const std::vector<std::string_view>& fields) const
{
    if (mDate >= 0) {
        const std::string_view field = fields[static_cast<std::size_t>(mDate)];
        const auto date = parseIsoDate(field);
        if (!date || field.size() != 10)
            throw ParseError("No date YYYY-MM-DD", field);
        return *date;
    }
    const std::string_view yearField = fields[static_cast<std::size_t>(mYear)];
    const std::string_view dayField = fields[static_cast<std::size_t>(mYearDay)];
    const double year = parseNumber(yearField);
    const double day = parseNumber(dayField);
    // The range is tested before the casts to int, which are undefined for values that do not fit;
    // NaN fails it too. Day 366 passes for every year here and is left to dateFromYearDay.
    const bool whole = year >= -9999 && year <= 99999 && day >= 1 && day <= 366 && year == std::floor(year)
                     && day == std::floor(day);
    const auto date = whole
                        ? dateFromYearDay(static_cast<int>(year), static_cast<int>(day))
                        : std::nullopt;
    if (!date)
        throw ParseError("No day of that year", dayField);
    return *date;
}

int TableDates::lastColumn() const
{
    // Columns not found stay negative and so cannot win over a found one.
    return std::max({mDate, mYear, mYearDay});
}

} // namespace kestrin
