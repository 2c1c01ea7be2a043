// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the data of an output file into numbers.
#include "files/OutputTable.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

#include <filesystem>

namespace kestrin {

std::size_t outputColumnCount()
{
    return static_cast<std::size_t>(1 + ModelDef.numdrive + ModelDef.numprocess);
}

bool atOutputEnd(TextReader& reader)
{
    // A blank line at the end, left by an editor, is not a line of zeros.
    return reader.atEndIgnoringBlanks();
}

void readOutputRecord(TextReader& reader, std::span<double> values)
{
    for (double& value : values)
        value = reader.readNumber();
    reader.skipLine();
}

namespace {

// The data lines after the two header lines; `sizeHint` is the size of the text in bytes.
OutputTable readTable(TextReader& reader, std::string_view fileName, std::size_t columnCount,
                      std::uintmax_t sizeHint)
{
    OutputTable table;
    table.columnCount = columnCount;
    if (columnCount == 0)
        return table;
    table.values.reserve(static_cast<std::size_t>(sizeHint / (FieldWidth + 1)));
    try {
        reader.skipLine();
        reader.skipLine();
        while (!atOutputEnd(reader)) {
            const std::size_t start = table.values.size();
            table.values.resize(start + columnCount);
            readOutputRecord(reader, std::span<double>(table.values).subspan(start));
        }
    } catch (const ParseError& error) {
        throw reader.located(error, fileName);
    }
    return table;
}

} // namespace

OutputTable parseOutputTable(std::string_view text, std::string_view fileName, std::size_t columnCount)
{
    TextReader reader(text);
    return readTable(reader, fileName, columnCount, text.size());
}

OutputTable readOutputTable(const std::string& fileName, std::size_t columnCount)
{
    FileTextSource source(fileName);
    TextReader reader(source);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(fileName, error);
    return readTable(reader, fileName, columnCount, error ? 0 : size);
}

} // namespace kestrin
