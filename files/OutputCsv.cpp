// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the output table as comma-separated values.
#include "files/OutputCsv.h"

#include "files/AtomicFile.h"
#include "files/FieldFormats.h"
#include "files/OutputCells.h"

namespace kestrin {

namespace {

// Writes the table line by line through an atomic file writer, building each line in one reused
// string. Header texts pass through the quoting function, while numbers are appended as they are,
// and the commit follows the last line.
void appendCsvText(std::string& line, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (const char c : text) {
        // A quote inside a quoted text is doubled: a"b becomes "a""b".
        if (c == '"')
            line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

} // namespace

void writeOutputCsv(const OutputCells& cells, const std::string& fileName)
{
    AtomicFileWriter file(fileName);
    std::string line;
    // Goes through the three header getters by member pointer, one line for each.
    for (const auto& text : {&OutputCells::symbol, &OutputCells::name, &OutputCells::units}) {
        line.clear();
        for (std::size_t column = 0; column < cells.columnCount(); ++column) {
            if (column > 0)
                line.push_back(',');
            appendCsvText(line, (cells.*text)(column));
        }
        line.append("\r\n");
        file.write(line);
    }
    for (std::size_t record = 0; record < cells.recordCount(); ++record) {
        line.clear();
        for (std::size_t column = 0; column < cells.columnCount(); ++column) {
            if (column > 0)
                line.push_back(',');
            line.append(G15(cells.fileValue(record, column)).view());
        }
        line.append("\r\n");
        file.write(line);
    }
    // An exception from any write leaves before this point, so an incomplete table is never
    // committed.
    file.commit();
}

} // namespace kestrin
