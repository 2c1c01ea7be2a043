// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a user's own daily climate table into the standard.
#include "exchange/CsvClimateReader.h"

#include "exchange/CsvLines.h"
#include "exchange/TableDates.h"
#include "exchange/UnitConversion.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "model/catalogue.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace kestrin {

namespace {

std::string_view modelUnitOf(std::string_view symbol)
{
    for (const CatalogueEntry& entry : kDriverCatalogue)
        if (entry.symbol == symbol)
            return entry.units;
    return {};
}

// The mark of a missing value in FLUXNET's and many stations' tables.
constexpr double kMissingMark = -9999;

// A mapping resolved against the header, so that the loop over the rows searches for no names or
// units.
struct MappedColumn {
    MetQuantity quantity;
    int index;
    LinearConversion conversion;
};

} // namespace

MetSeries readCsvClimate(std::string_view text, std::string_view fileName, const std::vector<ColumnMapping>& mappings)
{
    LineCursor lines(text);
    std::string_view line;
    std::vector<std::string_view> header;
    if (!lines.next(line))
        throw EFileError("The file is empty", fileName);
    splitCsvLine(line, header);
    const std::string headerText(line);
    if (mappings.empty())
        throw EFileError("Name the table's columns of the drivers with --column DRIVER=NAME[:UNIT], "
                         "for instance --column Tamax=tmax:degC",
                         fileName, 1, 0, headerText);

    MetSeriesBuilder builder(std::string(fileName), false);
    std::vector<MappedColumn> columns;
    // The highest column in use plus one: with dates in column 0 and drivers in columns 2 and 5 it
    // is 6. Rows may lack columns further right.
    std::size_t needed = 0;
    std::optional<TableDates> dates;
    try {
        dates.emplace(header);
        needed = static_cast<std::size_t>(dates->lastColumn()) + 1;
        for (const ColumnMapping& mapping : mappings) {
            MetQuantity quantity;
            if (!metQuantityOfDriver(mapping.symbol, quantity))
                throw std::runtime_error("\"" + mapping.symbol
                                         + "\" is no driver read from a climate table (Tamax, Tamin, Ppt, II, Ca, Ts, "
                                           "DNH4, DNO3)");
            const int column = findColumn(header, mapping.column);
            if (column < 0)
                throw std::runtime_error("The header has no column \"" + mapping.column + "\" (for "
                                         + mapping.symbol + ")");
            const std::string_view unit = mapping.unit.empty() ? modelUnitOf(mapping.symbol) : mapping.unit;
            columns.push_back({quantity, column, conversionToStandard(quantity, unit)});
            builder.provide(quantity);
            builder.takeColumn(mapping.symbol, mapping.column, std::string(unit));
            needed = std::max(needed, static_cast<std::size_t>(column) + 1);
        }
    } catch (const std::runtime_error& error) {
        throw EFileError(error.what(), fileName, 1, 0, headerText);
    }

    std::vector<std::string_view> fields;
    while (lines.next(line)) {
        // Rows of nothing but commas and blanks are passed over, not reported as days without a
        // date.
        if (line.find_first_not_of(" \t,") == std::string_view::npos)
            continue;
        splitCsvLine(line, fields);
        try {
            // Tested before the date and the values are read, since the column indexes are used on
            // the fields without another check.
            if (fields.size() < needed)
                throw ParseError("The line has fewer fields than the columns it needs", line);
            auto& values = builder.addDay(dates->dateOf(fields));
            for (const MappedColumn& c : columns) {
                const std::string_view field = fields[static_cast<std::size_t>(c.index)];
                // The day has been added already, so a missing field leaves its value as addDay
                // set it, and a day with no values at all still counts.
                if (isMissingField(field))
                    continue;
                const double value = parseNumber(field);
                // The mark is compared as a number and before the conversion, which would
                // otherwise turn it into an ordinary-looking value.
                if (value != kMissingMark)
                    values[index(c.quantity)] = c.conversion(value);
            }
        } catch (const std::runtime_error&) {
            rethrowNamingRow(fileName, lines.lineNumber(), line);
        }
    }
    return builder.finish();
}

} // namespace kestrin
