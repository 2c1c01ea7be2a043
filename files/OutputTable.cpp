// Reading the data of an output file into numbers.
#include "files/OutputTable.h"

#include "files/FileText.h"
#include "model/stypes.h"

#include <algorithm>

namespace kestrin {

std::size_t outputColumnCount()
{
    return static_cast<std::size_t>(1 + ModelDef.numdrive + ModelDef.numprocess);
}

bool atOutputEnd(const TextReader& reader)
{
    // A blank line at the end, left by an editor, is not a line of zeros.
    return reader.onlyBlanksRemain();
}

void readOutputRecord(TextReader& reader, std::span<double> values)
{
    for (double& value : values)
        value = reader.readNumber();
    reader.skipLine();
}

OutputTable parseOutputTable(std::string_view text, std::string_view fileName, std::size_t columnCount)
{
    TextReader reader(text);
    reader.skipLine();
    reader.skipLine();
    OutputTable table;
    table.columnCount = columnCount;
    const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    table.values.reserve(lineCount * columnCount);
    try {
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

OutputTable readOutputTable(const std::string& fileName, std::size_t columnCount)
{
    return parseOutputTable(readFileText(fileName), fileName, columnCount);
}

} // namespace kestrin
