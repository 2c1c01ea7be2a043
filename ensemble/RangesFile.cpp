// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the ranges file: one located error for whatever is wrong on a line.
#include "ensemble/RangesFile.h"

#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/TextReader.h"
#include "files/FileText.h"
#include "model/catalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

namespace kestrin {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A message quotes this much of an offending text at most: a line of a megabyte is no text to read.
constexpr std::size_t kQuotedLength = 40;

std::string_view clipped(std::string_view text)
{
    return text.substr(0, kQuotedLength);
}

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

// A bound written with a decimal comma splits into two fields ("0,96" reads as 0 and 96): the
// field runs on into a comma and a digit where blanks alone set it apart from the field before.
// The whole number as written, or nothing.
std::string_view commaDecimal(const Field& field, std::string_view line)
{
    const std::size_t start = static_cast<std::size_t>(field.column - 1);
    const std::size_t end = start + field.text.size();
    if (end + 1 >= line.size() || line[end] != ',' || !std::isdigit(static_cast<unsigned char>(line[end + 1])))
        return {};
    for (std::size_t before = start; before > 0 && isSeparator(line[before - 1]); --before)
        if (line[before - 1] == ',')
            return {};
    std::size_t stop = end + 1;
    while (stop < line.size() && !isSeparator(line[stop]))
        ++stop;
    return line.substr(start, stop - start);
}

// Reads one line's fields into `range`; throws EFileError located on the line.
void parseRangeLine(const std::vector<Field>& fields, std::string_view line, std::string_view fileName,
                    int lineNumber, RangesConvention convention, ParameterRange& range)
{
    auto fail = [&](std::string_view message, const Field& field) {
        throw EFileError(message, fileName, lineNumber, field.column, clipped(field.text));
    };
    // Before the fields are counted: a decimal comma makes one field two.
    for (std::size_t i = 1; i < 3 && i < fields.size(); ++i) {
        const Field& field = fields[i];
        if (const std::string_view written = commaDecimal(field, line); !written.empty()) {
            std::string pointed(written);
            pointed[field.text.size()] = '.';
            throw EFileError("\"" + std::string(clipped(written)) + "\" is not a number: a bound takes a decimal point, as in \""
                                 + std::string(clipped(pointed)) + "\"",
                             fileName, lineNumber, field.column, clipped(written));
        }
    }
    if (fields.size() < 3)
        throw EFileError("A range needs a parameter symbol, a lower and an upper bound", fileName, lineNumber, 0,
                         clipped(line));
    if (fields.size() > 5)
        fail("Too many fields: a range is a symbol, two bounds, a group and a distribution", fields[5]);

    range.symbol = std::string(fields[0].text);
    range.paramIndex = parameterIndex(fields[0].text);
    if (range.paramIndex == 0)
        fail("Unknown parameter symbol", fields[0]);
    for (int i : {1, 2}) {
        const Field& field = fields[static_cast<std::size_t>(i)];
        try {
            (i == 1 ? range.first : range.second) = parseNumber(field.text);
        } catch (const ParseError& error) {
            fail(error.what(), field);
        }
    }

    // SALib's convention: the fourth field is the group, NA for none, and the fifth the
    // distribution. Folders made before kept a distribution in the fourth field, and "-" for no
    // group, which SALib would read as groups of those names.
    std::size_t groupField = 3;
    std::size_t distributionField = 4;
    Distribution fourth = Distribution::Uniform;
    if (fields.size() == 4 && distributionFromKeyword(fields[3].text, fourth)) {
        if (convention == RangesConvention::Salib)
            fail("A fourth field is the group, as SALib reads it: give no group as NA before the distribution, as in \""
                     + std::string(clipped(fields[0].text)) + " " + std::string(clipped(fields[1].text)) + " "
                     + std::string(clipped(fields[2].text)) + " NA " + std::string(fields[3].text) + "\"",
                 fields[3]);
        range.distribution = fourth;
        groupField = fields.size();
        distributionField = fields.size();
    }
    if (groupField < fields.size() && fields[groupField].text == "-" && convention == RangesConvention::Salib)
        fail("SALib reads \"-\" as a group named \"-\": give no group as NA", fields[groupField]);
    if (groupField < fields.size() && fields[groupField].text != "NA" && fields[groupField].text != "-")
        range.group = std::string(fields[groupField].text);
    if (distributionField < fields.size() && !distributionFromKeyword(fields[distributionField].text, range.distribution))
        fail("Unknown distribution; the distributions are unif, logunif, norm, lognorm and triang",
             fields[distributionField]);

    if (isBounded(range.distribution)) {
        if (!(range.first < range.second))
            fail("The lower bound must be below the upper bound", fields[1]);
        if (range.distribution == Distribution::LogUniform && !(range.first > 0.0))
            fail("A log-uniform range needs bounds above zero", fields[1]);
    } else if (!(range.second > 0.0)) {
        fail("The standard deviation must be above zero", fields[2]);
    }
    // Bounds a number holds can still give values it does not: a width beyond the largest
    // number, or the exponential of a large logarithm.
    for (const double u : {0.0, 0.5, 1.0})
        if (!std::isfinite(range.valueAt(u)))
            fail("The range gives values beyond the largest number (about 1.8E+308)", fields[1]);
}

} // namespace

std::vector<ParameterRange> parseRanges(std::string_view text, std::string_view fileName, RangesConvention convention)
{
    std::vector<ParameterRange> ranges;
    std::vector<int> rangeLines;
    int lineNumber = 0;
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size()); // as an editor on Windows saves UTF-8
    TextReader reader(text);
    while (!reader.atEnd()) {
        const std::string_view line = reader.readLine();
        ++lineNumber;
        const std::vector<Field> fields = splitFields(line.substr(0, line.find('#')));
        if (fields.empty())
            continue;
        ParameterRange range;
        parseRangeLine(fields, line, fileName, lineNumber, convention, range);
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i].paramIndex == range.paramIndex)
                throw EFileError("Parameter already given on line " + std::to_string(rangeLines[i]), fileName,
                                 lineNumber, fields[0].column, clipped(fields[0].text));
        ranges.push_back(std::move(range));
        rangeLines.push_back(lineNumber);
    }
    if (ranges.empty())
        throw EFileError("No parameter ranges: give one parameter a line, symbol lower upper", fileName);
    const bool oneGroup = ranges.size() > 1 && !ranges.front().group.empty()
                          && std::all_of(ranges.begin(), ranges.end(),
                                         [&](const ParameterRange& range) { return range.group == ranges.front().group; });
    if (oneGroup && convention == RangesConvention::Salib)
        throw EFileError("Every parameter is in group \"" + std::string(clipped(ranges.front().group))
                             + "\": they move as one factor, whose indices say nothing, and SALib refuses such a file; "
                               "give two groups or more, or parameters of their own",
                         fileName);
    return ranges;
}

std::vector<ParameterRange> readRangesFile(const std::string& fileName, RangesConvention convention)
{
    return parseRanges(readFileText(fileName), fileName, convention);
}

} // namespace kestrin
