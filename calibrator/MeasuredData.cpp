// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the measured-data file.
#include "calibrator/MeasuredData.h"

#include "calibrator/CommaFields.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/TextReader.h"
#include "model/calculate.h"

#include <algorithm>
#include <stdexcept>

namespace kestrin {

namespace {

// Turns the measured-data text into one store per treatment. GetAllMeasurements reads the file and
// parseMeasuredText empties the stores, skips the heading and gives each line that is not blank to
// ParseMeasData. That strips the blanks, builds the record locally and appends it as its last
// step, so a refused line changes no store. A ParseError leaves as an EFileError with the file
// name and line number added.
std::string withoutBlanks(std::string_view line)
{
    std::string result;
    result.reserve(line.size());
    for (char c : line) {
        if (c != ' ' && c != '\t')
            result += c;
    }
    return result;
}

// Asks parseNumber itself, so the answer agrees with how values are read; only a ParseError counts
// as a no.
bool isNumber(std::string_view text)
{
    try {
        parseNumber(text);
        return true;
    } catch (const ParseError&) {
        return false;
    }
}

// A number where a state's symbol should stand, right after a value: the value was written with
// a decimal comma, which splits it in two fields ("1,5" reads as the value 1 and a symbol 5).
ParseError commaDecimal(std::string_view value, std::string_view rest)
{
    const std::string written = std::string(value) + "," + std::string(rest);
    return ParseError("\"" + written + "\" is not a number: a measured value takes a decimal point, as in \""
                          + std::string(value) + "." + std::string(rest) + "\".",
                      written);
}

} // namespace

// Searches slots 1 to count only: slot 0 is unused and the slots after count still hold 0, which
// is no measured state.
bool TMeasRecord::holds(int stateIndex) const
{
    const auto begin = StateIndex.begin() + 1;
    return std::find(begin, begin + count, stateIndex) != begin + count;
}

int ParseMeasData(std::string_view line, MeasurementStores& stores)
{
    const std::string text = withoutBlanks(line);
    CommaFields fields(text);
    const std::string_view treatmentField = fields.next();
    const int t = parseWholeField(treatmentField);
    if (t > MaxTreatments)
        throw ParseError(kTreatmentAboveMaximum, treatmentField);
    if (t < 1)
        throw ParseError("Invalid treatment number.  Treatment numbers in the measurement file start at 1.",
                         treatmentField);
    TMeasRecord record;
    const std::string_view dayField = fields.next();
    record.Time = parseWholeField(dayField);
    // The calibration finds a treatment's next measurement by going through its lines in order.
    const TMeasurementStore& earlier = stores[static_cast<std::size_t>(t)];
    // Equal days pass, so a treatment may have several lines for one day. The comparison is with
    // the same treatment's last line, so lines of different treatments may be mixed.
    if (earlier.MeasCount() > 0 && record.Time < earlier.Measured.back().Time)
        throw ParseError("Measured data out of day order: day " + std::to_string(record.Time) + " of treatment "
                             + std::to_string(t) + " comes after day " + std::to_string(earlier.Measured.back().Time)
                             + ". The lines of a treatment must be in ascending order of day.",
                         dayField);
    std::string_view previousValue;
    do {
        const std::string_view symbol = fields.next();
        const std::string_view valueField = fields.next();
        // Tested before the increment below: StateIndex has MaxStates + 1 slots with slot 0
        // unused, so one more state would be written past its end.
        if (record.count == MaxStates)
            throw ParseError("Too many measured values on one line: at most " + std::to_string(MaxStates) + ".",
                             symbol);
        int s = 0;
        try {
            s = GetArrayIndex(TArrayKind::akState, symbol);
        } catch (const std::runtime_error& error) {
            // In "Cf,1,5,Nf,2" the second pair starts with 5 as its symbol. Without an earlier
            // value on the line there is nothing the number could belong to, and the lookup's own
            // message is kept.
            if (isNumber(symbol) && !previousValue.empty())
                throw commaDecimal(previousValue, symbol);
            throw ParseError(error.what(), symbol);
        }
        // A state named twice on a line is listed twice here, while values, held by state index,
        // keeps the later number.
        record.StateIndex[static_cast<std::size_t>(++record.count)] = s;
        record.values[static_cast<std::size_t>(s)] = parseNumber(valueField);
        previousValue = valueField;
    } while (fields.hasComma());
    // "Cf, 1,5" at the end of the line leaves the 5 over, which would be lost.
    if (const std::string_view left = fields.remaining(); !left.empty() && isNumber(left))
        throw commaDecimal(previousValue, left);

    TMeasurementStore& store = stores[static_cast<std::size_t>(t)];
    // With maxresults at 102, a store that holds 100 lines takes one more and a store that holds
    // 101 refuses.
    if (store.MeasCount() + 1 >= maxresults)
        throw ParseError(kTooManyMeasuredData, treatmentField);
    store.Measured.push_back(record);
    return t;
}

void parseMeasuredText(std::string_view text, std::string_view fileName, MeasurementStores& stores)
{
    for (TMeasurementStore& store : stores) {
        store.Measured.clear();
        store.CurMeas = 1;
    }
    TextReader reader(text);
    reader.skipLine();
    bool anyLine = false;
    for (int lineNumber = 2; !reader.atEnd(); ++lineNumber) {
        const std::string_view line = reader.readLine();
        if (trimBlanks(line).empty())
            continue;
        anyLine = true;
        try {
            ParseMeasData(line, stores);
        } catch (const ParseError& error) {
            throw EFileError(error.what(), fileName, lineNumber, 0, line);
        }
    }
    if (!anyLine)
        throw EFileError(kNoMeasuredData, fileName);
}

void GetAllMeasurements(const std::string& fileName, MeasurementStores& stores)
{
    // The file is read before the stores are emptied, so when reading throws they keep their
    // earlier contents.
    parseMeasuredText(readFileText(fileName), fileName, stores);
}

} // namespace kestrin
