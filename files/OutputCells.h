// SPDX-License-Identifier: GPL-3.0-or-later
// The output table as cells of text, the way the output display shows it: row 0 the column
// numbers, row 1 the names, row 2 the units, then one row per output record. The calibrator
// reads simulated values through the same text, so it sees exactly what the table shows.
#pragma once

#include "files/FieldFormats.h"
#include "files/OutputTable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class OutputCells {
public:
    static constexpr std::size_t headerRows = 3;

    // An empty table whose header comes from the catalogue: "Time" and the time unit, then
    // the drivers, the states and the processes after the state derivatives.
    OutputCells();

    std::size_t rowCount() const { return headerRows + mTable.rowCount(); }
    std::size_t columnCount() const { return mNames.size(); }
    std::size_t recordCount() const { return mTable.rowCount(); }

    const std::string& name(std::size_t column) const { return mNames[column]; }
    const std::string& units(std::size_t column) const { return mUnits[column]; }
    // The catalogue symbol of the column's variable ("Time" for the time), unique where names
    // may repeat.
    const std::string& symbol(std::size_t column) const { return mSymbols[column]; }

    // The text of any cell; empty outside the table.
    std::string text(std::size_t row, std::size_t column) const;

    // The text of a data cell, record 0 being row 3: the time with 15 significant digits,
    // every other value with 6, plain for magnitudes from 0.0001 below 10 to the power of
    // the digits and in exponent notation ("1.23457E6") beyond. Allocates nothing.
    FormattedNumber recordText(std::size_t record, std::size_t column) const;

    // The number a data cell's text shows, so what is plotted or compared equals what is
    // read off the table.
    double shownValue(std::size_t record, std::size_t column) const;

    // The value as the file holds it, for exports that keep every digit.
    double fileValue(std::size_t record, std::size_t column) const { return mTable.value(record, column); }

    // The column whose name equals `name` exactly; with several, the last; -1 for none.
    int columnOf(std::string_view name) const;

    // Drops every record, keeping the header.
    void clear();

    // Replaces the records by those of the output file `fileName`. When reading fails the
    // records read before the bad line stay and the reader's error (EFileError, naming the
    // file, line and text) is thrown.
    void load(const std::string& fileName);

private:
    std::vector<std::string> mNames;
    std::vector<std::string> mUnits;
    std::vector<std::string> mSymbols;
    OutputTable mTable;
};

} // namespace kestrin
