// SPDX-License-Identifier: GPL-3.0-or-later
// Reading yearly CO2 values.
#include "exchange/Co2Supply.h"

#include "exchange/CsvLines.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrin {

// Gives the ppm of a year from a constant, which wins when both are set, or from the table that
// parseCo2Years fills. The parser stores the file's name in the supply, so that a year found
// missing later can still be reported against the file. It stops at the first bad line and refuses
// a text without any data line, so a supply it returns holds at least one year.
double Co2Supply::ppmIn(int year) const
{
    if (constantPpm)
        return *constantPpm;
    const auto found = ppmByYear.find(year);
    if (found == ppmByYear.end())
        throw EFileError("The CO2 file has no value for " + std::to_string(year), fileName);
    return found->second;
}

Co2Supply parseCo2Years(std::string_view text, std::string_view fileName)
{
    Co2Supply supply;
    supply.fileName = std::string(fileName);
    LineCursor lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos || line[start] < '0' || line[start] > '9')
            continue;
        const std::string_view rest = line.substr(start);
        const std::size_t split = rest.find_first_of(", \t;");
        try {
            if (split == std::string_view::npos)
                throw ParseError("A line of the CO2 file is a year and its ppm", line);
            const double year = parseNumber(rest.substr(0, split));
            std::string_view value = rest.substr(split + 1);
            // For "2004 , 377.5" the split is at the blank, and this drops the ", " that is left.
            // When only separators follow, the search gives npos, which min turns into an empty
            // value.
            value = value.substr(std::min(value.size(), value.find_first_not_of(", \t;")));
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == ','))
                value.remove_suffix(1);
            const double ppm = parseNumber(value);
            // The year is parsed as a double, so 2004.5 must be refused here before the cast cuts
            // it to 2004.
            if (year != std::floor(year) || year < -9999 || year > 99999)
                throw ParseError("No year", rest.substr(0, split));
            // emplace keeps the first entry and reports false for a repeated year, which is an
            // error even when both values agree.
            if (!supply.ppmByYear.emplace(static_cast<int>(year), ppm).second)
                throw ParseError("The year comes twice", rest.substr(0, split));
        } catch (const ParseError& error) {
            throw EFileError(error.what(), fileName, lines.lineNumber(), 0, error.text());
        }
    }
    if (supply.ppmByYear.empty())
        throw EFileError("The CO2 file holds no line of a year and its ppm", fileName);
    return supply;
}

} // namespace kestrin
