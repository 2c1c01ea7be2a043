// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Daymet's single-pixel CSV tables into the standard.
#include "exchange/DaymetReader.h"

#include "exchange/CsvLines.h"
#include "exchange/UnitConversion.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace kestrin {

namespace {

// Recognises and reads tables whose header, after some lines of other text, writes its variables
// as "name (unit)". looksLikeDaymet and readDaymet share one header test and one limit of lines,
// so a text that the first accepts has its header found by the second. The header gives the
// columns and conversions, and each row that is not blank then gives one day, dated from its year
// and day of the year. Radiation takes a further step, being scaled by the day length of the same
// row.
constexpr int kHeaderSearchLines = 50;

// The header's column of a variable written as "name (unit)", and its unit.
struct DaymetColumn {
    // Stays -1 when the header lacks the variable, so it must be tested before it is used as an
    // index.
    int index = -1;
    std::string unit;
};

// Compares the text before the bracket: "tmax (deg c)" matches "tmax" and has the unit "deg c". A
// field without brackets is compared whole and leaves the unit empty. Case matters here, unlike in
// findColumn.
DaymetColumn findDaymetColumn(const std::vector<std::string_view>& header, std::string_view name)
{
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view field = header[i];
        const std::size_t open = field.find('(');
        std::string_view head = field.substr(0, open);
        while (!head.empty() && head.back() == ' ')
            head.remove_suffix(1);
        if (head != name)
            continue;
        DaymetColumn column{static_cast<int>(i), {}};
        const std::size_t close = field.find(')', open);
        if (open != std::string_view::npos && close != std::string_view::npos)
            column.unit = std::string(field.substr(open + 1, close - open - 1));
        return column;
    }
    return {};
}

bool isDaymetHeader(const std::vector<std::string_view>& fields)
{
    // The year has to be the first field because readDaymet takes it from there, and yday has to
    // exist because its index is used there without a test.
    return findColumn(fields, "year") == 0 && findDaymetColumn(fields, "yday").index >= 0
        && findDaymetColumn(fields, "tmax").index >= 0;
}

} // namespace

bool looksLikeDaymet(std::string_view text)
{
    LineCursor lines(text);
    std::string_view line;
    std::vector<std::string_view> fields;
    while (lines.lineNumber() < kHeaderSearchLines && lines.next(line)) {
        splitCsvLine(line, fields);
        if (isDaymetHeader(fields))
            return true;
    }
    return false;
}

MetSeries readDaymet(std::string_view text, std::string_view fileName)
{
    LineCursor lines(text);
    std::string_view line;
    std::vector<std::string_view> fields;
    bool found = false;
    while (lines.lineNumber() < kHeaderSearchLines && lines.next(line)) {
        splitCsvLine(line, fields);
        // The assignment is intended. Leaving the loop here keeps line and fields at the header
        // and the cursor just after it, and the code below relies on all three.
        if ((found = isDaymetHeader(fields)))
            break;
    }
    if (!found)
        throw EFileError("No Daymet header (year,yday,...,tmax (deg c),...) in the file's first "
                             + std::to_string(kHeaderSearchLines) + " lines",
                         fileName);
    const int headerLine = lines.lineNumber();
    // Copied because fields is refilled for each row. The views point into the text itself, so
    // they stay valid.
    const std::vector<std::string_view> header = fields;

    struct Wanted {
        std::string_view name;
        MetQuantity quantity;
        DaymetColumn column;
        LinearConversion conversion;
    };
    std::vector<Wanted> wanted{{"tmax", MetQuantity::TemperatureMax, {}, {}},
                               {"tmin", MetQuantity::TemperatureMin, {}, {}},
                               {"prcp", MetQuantity::Precipitation, {}, {}},
                               {"srad", MetQuantity::Shortwave, {}, {}}};
    const int yday = findDaymetColumn(header, "yday").index;
    const DaymetColumn dayl = findDaymetColumn(header, "dayl");
    LinearConversion daylSeconds;
    try {
        // Columns and units are settled before any row is read, so a missing variable or a unit
        // that cannot be converted is reported once, with the header line.
        for (Wanted& w : wanted) {
            w.column = findDaymetColumn(header, w.name);
            if (w.column.index < 0)
                throw std::runtime_error("The Daymet header has no column " + std::string(w.name));
            // srad is a flux; the day's mean comes from it and the day length below.
            w.conversion = conversionToStandard(w.quantity, w.column.unit);
        }
        if (dayl.index < 0)
            throw std::runtime_error("The Daymet header has no column dayl (the day length that srad needs)");
        // A dayl column that names no unit is taken to be in seconds.
        daylSeconds = unitConversion(dayl.unit.empty() ? std::string("s") : dayl.unit, "s");
    } catch (const std::runtime_error& error) {
        throw EFileError(error.what(), fileName, headerLine, 0, line);
    }

    MetSeriesBuilder builder(std::string(fileName), true);
    for (const Wanted& w : wanted) {
        builder.provide(w.quantity);
        // The entry for radiation names both of its sources, the srad column and dayl, since its
        // values are a product of the two.
        builder.takeColumn(std::string(metQuantityInfo(w.quantity).driverSymbol),
                           std::string(header[static_cast<std::size_t>(w.column.index)])
                               + (w.quantity == MetQuantity::Shortwave ? " × dayl" : ""),
                           w.column.unit);
    }
    builder.note("Daymet's years have 365 days (December 31 of leap years left out): the days are taken as they are");
    while (lines.next(line)) {
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        splitCsvLine(line, fields);
        std::string_view field;
        try {
            // With at least as many fields as the header, every column index found there is valid
            // in this row; extra fields are ignored.
            if (fields.size() < header.size())
                throw ParseError("The line has " + std::to_string(fields.size()) + " fields, the header "
                                     + std::to_string(header.size()),
                                 line);
            field = fields[0];
            const double year = parseNumber(field);
            field = fields[static_cast<std::size_t>(yday)];
            const double day = parseNumber(field);
            // Range and wholeness are tested on the doubles, because casting a value outside the
            // range of int is undefined. Day 366 is refused in leap years too: in 2004 day 60 is
            // February 29 and day 365 is December 30.
            const bool whole = year >= -9999 && year <= 99999 && day >= 1 && day <= 365 && year == std::floor(year)
                            && day == std::floor(day);
            const auto date = whole ? dateFromYearDay(static_cast<int>(year), static_cast<int>(day)) : std::nullopt;
            if (!date)
                throw ParseError("No day of a 365-day year", line);
            auto& values = builder.addDay(*date);
            for (const Wanted& w : wanted) {
                field = fields[static_cast<std::size_t>(w.column.index)];
                values[index(w.quantity)] = w.conversion(parseNumber(field));
            }
            field = fields[static_cast<std::size_t>(dayl.index)];
            // Spreads the flux of the daylight hours over 24 hours: 300 with a day length of 43200
            // s becomes 300 * 43200 / 86400 = 150. This has to follow the loop, which sets the
            // value that is scaled here.
            values[index(MetQuantity::Shortwave)] *= daylSeconds(parseNumber(field)) / 86400;
        } catch (const std::runtime_error&) {
            rethrowNamingRow(fileName, lines.lineNumber(), line);
        }
    }
    return builder.finish();
}

} // namespace kestrin
