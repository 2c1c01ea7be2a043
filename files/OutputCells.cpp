// SPDX-License-Identifier: GPL-3.0-or-later
// The output table as the text of its cells.
#include "files/OutputCells.h"

#include "files/FileError.h"
#include "files/TextReader.h"
#include "files/TextSource.h"
#include "model/stypes.h"

#include <charconv>
#include <filesystem>

namespace kestrin {

namespace {

// The time keeps 15 digits: the calibrator finds a record by the time text it writes itself.
constexpr int timeDigits = 15;
// Shared by recordText and shownValue, which must round alike for a plotted value to equal its
// cell text.
constexpr int valueDigits = 6;

} // namespace

// Fills the three header lists in step, so one column index serves names, units, symbols and
// record values. The catalogue is read here only, so it must be complete before the object is
// built.
OutputCells::OutputCells()
{
    mTable.columnCount = outputColumnCount();
    mNames.reserve(mTable.columnCount);
    mUnits.reserve(mTable.columnCount);
    mSymbols.reserve(mTable.columnCount);
    mNames.push_back("Time");
    mUnits.push_back(ModelDef.timeunit);
    mSymbols.push_back("Time");
    const auto add = [this](const auto& variable) {
        mNames.push_back(variable.name);
        mUnits.push_back(variable.units);
        mSymbols.push_back(variable.symbol);
    };
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        add(DriverArray[i]);
    for (int i = 1; i <= ModelDef.numstate; ++i)
        add(StateArray[i]);
    // The first numstate processes are the state derivatives, which get no column: with 3 states
    // and 5 processes, only processes 4 and 5 are added.
    for (int i = ModelDef.numstate + 1; i <= ModelDef.numprocess; ++i)
        add(ProcessArray[i]);
}

std::string OutputCells::text(std::size_t row, std::size_t column) const
{
    if (row >= rowCount() || column >= columnCount())
        return {};
    switch (row) {
    case 0: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, column).ptr;
        // to_chars writes no terminating null, so the end pointer marks the length.
        return std::string(digits, end);
    }
    case 1:
        return mNames[column];
    case 2:
        return mUnits[column];
    default:
        return recordText(row - headerRows, column).str();
    }
}

FormattedNumber OutputCells::recordText(std::size_t record, std::size_t column) const
{
    return formatGeneral(mTable.value(record, column), column == 0 ? timeDigits : valueDigits);
}

double OutputCells::shownValue(std::size_t record, std::size_t column) const
{
    // The cell text holds exactly the decimal digits of this rounding, only written out
    // differently; reading them back here spares the chart the text of 365,000 cells.
    const double value = mTable.value(record, column);
    char digits[40];
    // The precision counts digits after the point, hence one less than the significant digits:
    // 1234.567 with 6 digits becomes "1.23457e+03".
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific,
                                      (column == 0 ? timeDigits : valueDigits) - 1);
    return parseNumber(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

int OutputCells::columnOf(std::string_view name) const
{
    // Runs backwards so that the last of several equal names wins. The test comes before the
    // decrement, so the unsigned index stops cleanly after column 0.
    for (std::size_t column = mNames.size(); column-- > 0;) {
        if (mNames[column] == name)
            return static_cast<int>(column);
    }
    return -1;
}

void OutputCells::clear()
{
    mTable.values.clear();
}

void OutputCells::load(const std::string& fileName)
{
    // Comes before the file is opened, so a file that cannot be opened leaves an empty table
    // rather than the old records.
    clear();
    FileTextSource source(fileName);
    TextReader reader(source);
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(fileName, sizeError);
    // Estimates the number of values from the field width plus one separating space. It is only a
    // reservation, so a failed size query does no harm.
    if (!sizeError)
        mTable.values.reserve(static_cast<std::size_t>(size / (FieldWidth + 1)));
    std::vector<double>& values = mTable.values;
    const std::size_t width = mTable.columnCount;
    std::size_t start = 0;
    try {
        // Skips the lines of names and units, as the header already comes from the catalogue.
        reader.skipLine();
        reader.skipLine();
        while (!atOutputEnd(reader)) {
            start = values.size();
            // Adds a whole row first, so the record is read straight into its place in the table.
            values.resize(start + width);
            readOutputRecord(reader, std::span<double>(values).subspan(start));
        }
    } catch (const ParseError& error) {
        // Drops the row that failed, keeping the size a multiple of the width: with 4 columns and
        // 2 good rows, 12 values shrink back to 8.
        values.resize(start);
        throw reader.located(error, fileName);
    } catch (...) {
        values.resize(start);
        throw;
    }
}

} // namespace kestrin
