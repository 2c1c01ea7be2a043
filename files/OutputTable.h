// SPDX-License-Identifier: GPL-3.0-or-later
// The data of an output file as numbers, read in one pass: what the output display and the
// calibrator work from.
#pragma once

#include "files/TextReader.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct OutputTable {
    std::size_t columnCount = 0;
    std::vector<double> values; // row after row; column 0 of a row is its time

    std::size_t rowCount() const { return columnCount == 0 ? 0 : values.size() / columnCount; }
    std::span<const double> row(std::size_t index) const
    {
        return {values.data() + index * columnCount, columnCount};
    }
    double value(std::size_t rowIndex, std::size_t column) const { return values[rowIndex * columnCount + column]; }
};

// Number of columns of this model's output: the time, the drivers, the states and the
// processes after the state derivatives (1 + numdrive + numprocess, from ModelDef).
std::size_t outputColumnCount();

// True when no data line is left: only blanks and line ends remain.
bool atOutputEnd(TextReader& reader);

// Reads the `count` numbers of one data line, which may run on into the lines that follow, and
// moves to the next line. Missing numbers at the end of the text read as 0. Throws ParseError.
void readOutputRecord(TextReader& reader, std::span<double> values);

// The data lines of `text`, the contents of the output file `fileName`, past its two header
// lines. Throws EFileError naming the file, line and offending text.
OutputTable parseOutputTable(std::string_view text, std::string_view fileName, std::size_t columnCount);

// The data lines of the output file, read block by block. Throws EFileError.
OutputTable readOutputTable(const std::string& fileName, std::size_t columnCount);

} // namespace kestrin
