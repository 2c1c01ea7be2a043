// SPDX-License-Identifier: GPL-3.0-or-later
// The output table as a comma-separated file for spreadsheets and statistics programs.
#pragma once

#include <string>

namespace kestrin {

class OutputCells;

// Writes a line of symbols (which tell apart columns whose names repeat), a line of names, a
// line of units, then one line per record with every value in 15
// significant digits (all the digits the output file holds) and "." as the decimal point,
// whatever the locale. Texts holding a comma, a quote or a line end are quoted. The file is
// replaced whole. Throws EFileError.
void writeOutputCsv(const OutputCells& cells, const std::string& fileName);

} // namespace kestrin
