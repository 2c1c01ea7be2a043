// Reading the ranges file: one located error for whatever is wrong on a line.
#include "ensemble/RangesFile.h"

#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/TextReader.h"
#include "files/FileText.h"
#include "model/catalogue.h"

#include <cstddef>

namespace kestrin {

namespace {

// The text is a view into the line it was cut from, so a Field must not outlive that line's text.
struct Field {
    std::string_view text;
    int column = 0; // 1-based
};

// Counting the carriage return keeps one left at a line's end from becoming part of the last
// field.
bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == '\r';
}

// A run of separators counts as one, so "a,,b" gives two fields and no empty one between them. The
// line "k1  2" gives fields at columns 1 and 5.
std::vector<Field> splitFields(std::string_view line)
{
    std::vector<Field> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isSeparator(line[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && !isSeparator(line[pos]))
            ++pos;
        if (pos > start)
            fields.push_back({line.substr(start, pos - start), static_cast<int>(start) + 1});
    }
    return fields;
}

// Catalogue entry i is parameter i + 1, since ParamArray counts from 1; that leaves 0 free to mean
// an unknown symbol. The match is exact, including case.
int parameterIndex(std::string_view symbol)
{
    for (std::size_t i = 0; i < kParameterCatalogue.size(); ++i)
        if (symbol == kParameterCatalogue[i].symbol)
            return static_cast<int>(i) + 1;
    return 0;
}

// Reads one line's fields into `range`; throws EFileError located on the line.
void parseRangeLine(const std::vector<Field>& fields, std::string_view line, std::string_view fileName,
                    int lineNumber, ParameterRange& range)
{
    // Always throws, so the code after a call can rely on the condition that was tested.
    auto fail = [&](std::string_view message, const Field& field) {
        throw EFileError(message, fileName, lineNumber, field.column, field.text);
    };
    // No single field is at fault here, so the error carries the whole line and column 0. Past
    // this check fields 0 to 2 exist.
    if (fields.size() < 3)
        throw EFileError("A range needs a parameter symbol, a lower and an upper bound", fileName, lineNumber, 0, line);
    // The sixth field is the first surplus one, so the error points there.
    if (fields.size() > 5)
        fail("Too many fields: a range is a symbol, two bounds, a group and a distribution", fields[5]);

    range.symbol = std::string(fields[0].text);
    range.paramIndex = parameterIndex(fields[0].text);
    if (range.paramIndex == 0)
        fail("Unknown parameter symbol", fields[0]);
    // parseNumber sees only the field's text; its message is thrown again with the file, line and
    // column added.
    for (int i : {1, 2}) {
        try {
            (i == 1 ? range.first : range.second) = parseNumber(fields[static_cast<std::size_t>(i)].text);
        } catch (const ParseError& error) {
            fail(error.what(), fields[static_cast<std::size_t>(i)]);
        }
    }

    // By default the fourth field is the group and the fifth the distribution. When the fourth of
    // exactly four is a keyword, both positions move past the end so that neither check below
    // reads it again. Thus "k 1 2 norm" is a normal distribution, while "k 1 2 norm unif" is a
    // uniform one in a group called norm.
    std::size_t groupField = 3;
    std::size_t distributionField = 4;
    if (fields.size() == 4 && distributionFromKeyword(fields[3].text, range.distribution)) {
        groupField = fields.size();
        distributionField = fields.size();
    }
    if (groupField < fields.size() && fields[groupField].text != "-")
        range.group = std::string(fields[groupField].text);
    if (distributionField < fields.size() && !distributionFromKeyword(fields[distributionField].text, range.distribution))
        fail("Unknown distribution; the distributions are unif, logunif, norm, lognorm and triang",
             fields[distributionField]);

    // The comparisons are written negated so that a NaN bound fails them too. For a log-uniform
    // range the lower bound alone is tested, because the upper is already known to lie above it.
    if (isBounded(range.distribution)) {
        if (!(range.first < range.second))
            fail("The lower bound must be below the upper bound", fields[1]);
        if (range.distribution == Distribution::LogUniform && !(range.first > 0.0))
            fail("A log-uniform range needs bounds above zero", fields[1]);
    } else if (!(range.second > 0.0)) {
        fail("The standard deviation must be above zero", fields[2]);
    }
}

} // namespace

std::vector<ParameterRange> parseRanges(std::string_view text, std::string_view fileName)
{
    std::vector<ParameterRange> ranges;
    std::vector<int> rangeLines;
    int lineNumber = 0;
    TextReader reader(text);
    while (!reader.atEnd()) {
        const std::string_view line = reader.readLine();
        ++lineNumber;
        // Without a `#` the find gives npos and the whole line is kept. Blank and comment lines
        // yield no fields but have already been counted, so line numbers in errors match the file.
        const std::vector<Field> fields = splitFields(line.substr(0, line.find('#')));
        if (fields.empty())
            continue;
        ParameterRange range;
        parseRangeLine(fields, line, fileName, lineNumber, range);
        // rangeLines runs parallel to ranges, which lets the error name the line of the first
        // mention.
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i].paramIndex == range.paramIndex)
                throw EFileError("Parameter already given on line " + std::to_string(rangeLines[i]), fileName,
                                 lineNumber, fields[0].column, fields[0].text);
        ranges.push_back(std::move(range));
        rangeLines.push_back(lineNumber);
    }
    if (ranges.empty())
        throw EFileError("No parameter ranges: give one parameter a line, symbol lower upper", fileName);
    return ranges;
}

std::vector<ParameterRange> readRangesFile(const std::string& fileName)
{
    // The ranges hold their own copies of symbol and group, so they do not depend on the file's
    // text afterwards.
    return parseRanges(readFileText(fileName), fileName);
}

} // namespace kestrin
