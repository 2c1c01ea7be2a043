// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing parameter files.
#include "files/ParamFile.h"

#include "files/AtomicFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/TextReader.h"
#include "model/ProgramSettings.h"

#include <algorithm>
#include <cctype>

namespace kestrin {

namespace {

// Each column takes its 25 characters and the blank that follows.
constexpr std::size_t kChunkLength = FieldWidth + 1;
constexpr std::string_view kStateHeadings = "Units                     Holdconstant              Reset";
constexpr std::size_t kHeadingsWidth = 77;
constexpr std::string_view kResidualLabel = "Total Residual ";
constexpr std::string_view kLineEnd = "\r\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The model names are compared without blanks and ignoring letter case.
std::string comparableName(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (!isBlank(c))
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// A flag column holds True or False; anything starting with a T sets it.
bool readsAsTrue(std::string_view chunk)
{
    const std::string_view text = trimmed(chunk);
    return !text.empty() && (text.front() == 'T' || text.front() == 't');
}

// The version the first line names, or "Unknown" when it does not start with this model's
// name; in that case the reader goes back to the start, as the file may hold no header.
std::string fileVersion(TextReader& reader)
{
    const std::string_view firstLine = reader.readLine();
    const std::string_view modelField = firstLine.substr(0, std::min(firstLine.size(), kChunkLength));
    if (comparableName(modelField) != comparableName(ModelDef.modelname)) {
        reader.rewind();
        return "Unknown";
    }
    const std::string_view rest = trimmed(firstLine.substr(modelField.size()));
    return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

bool isResidualLabel(std::string_view chunk)
{
    return comparableName(chunk).starts_with(comparableName(kResidualLabel));
}

std::string lineMissing(std::string_view kind, int index, int numstate, int numparam)
{
    return "The file lacks a line: the model has " + std::to_string(numstate) + " states and "
           + std::to_string(numparam) + " parameters, and the line of " + std::string(kind) + " "
           + std::to_string(index) + " is missing";
}

// The first line whose name is not the one the model has there. Values are read by position
// alone, so it matters only when the count of lines goes wrong: it is where it went wrong.
class StrayLine {
public:
    void check(std::string_view nameChunk, const std::string& expected, std::string_view kind, int index, int line)
    {
        if (mLine != 0 || expected.empty()
            || comparableName(nameChunk) == comparableName(std::string_view(expected).substr(0, FieldWidth)))
            return;
        mLine = line;
        mText = std::string(trimmed(nameChunk));
        mWhere = "the line of " + std::string(kind) + " " + std::to_string(index) + " (" + expected + ")";
    }

    // Throws the error for a file that lacks or repeats a line, at the stray line when there is one.
    [[noreturn]] void refuse(const std::string& message, std::string_view fileName, int line, int column,
                             std::string_view text) const
    {
        if (mLine == 0)
            throw EFileError(message, fileName, line, column, text);
        throw EFileError(message + "; line " + std::to_string(mLine) + " is the first out of place: it holds \""
                             + mText + "\" where " + mWhere + " belongs",
                         fileName, mLine, 1, mText);
    }

private:
    int mLine = 0;
    std::string mText;
    std::string mWhere;
};

// A state or parameter line must be there; a file that ends before it lacks lines.
void requireLine(TextReader& reader, std::string_view fileName, std::string_view kind, int index, int numstate,
                 int numparam, const StrayLine& stray)
{
    if (reader.atEnd())
        stray.refuse(lineMissing(kind, index, numstate, numparam) + " at the end of the file", fileName,
                     reader.currentLine(), 0, {});
}

// The name column takes 25 characters and a blank. A name that runs on into the value's
// column (blanks written as tabs, a name too long) would have its number read from the middle.
void checkNameColumn(std::string_view chunk, const TextReader& reader, std::string_view fileName)
{
    if (chunk.size() == kChunkLength && !isBlank(chunk.back()))
        throw EFileError("The name column (25 characters and a blank) runs on into the value's column, which "
                         "starts at column 27",
                         fileName, reader.tokenLine(), static_cast<int>(kChunkLength), chunk);
}

// The next number, which must stand on the line being read.
double readNumberOnLine(TextReader& reader, std::string_view fileName)
{
    if (!reader.lineHasTextLeft())
        throw EFileError("The line holds no value after its name column", fileName, reader.currentLine(), 0);
    return reader.readNumber();
}

void appendFlag(std::string& line, bool flag)
{
    appendL25(line, flag ? "True" : "False");
}

} // namespace

ParamFileValues parseParamFile(std::string_view text, std::string_view fileName, int numstate, int numparam)
{
    TextReader reader(text);
    if (fileVersion(reader) != ModelDef.versionnumber) {
        const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
        throw EInvalidParFile(withFileLocation(kIncompatibleParamFile, fileName, 1, 0, trimmed(firstLine)));
    }

    ParamFileValues values;
    StrayLine stray;
    try {
        for (int i = 1; i <= numstate; ++i) {
            ParamFileValues::State& state = values.states[static_cast<std::size_t>(i)];
            requireLine(reader, fileName, "state", i, numstate, numparam, stray);
            const std::string_view name = reader.readChunk(kChunkLength);
            checkNameColumn(name, reader, fileName);
            stray.check(name, StateArray[i].name, "state", i, reader.tokenLine());
            state.value = parseNumber(trimmed(reader.readChunk(kChunkLength)));
            reader.readChunk(kChunkLength); // units
            state.holdconstant = readsAsTrue(reader.readChunk(kChunkLength));
            state.reset = readsAsTrue(reader.readChunk(kChunkLength));
            reader.skipLine();
        }
        // The number of a parameter line may stand anywhere after its name column, but on
        // its own line.
        for (int j = 1; j <= numparam; ++j) {
            requireLine(reader, fileName, "parameter", j, numstate, numparam, stray);
            const std::string_view name = reader.readChunk(kChunkLength);
            if (isResidualLabel(name))
                stray.refuse(lineMissing("parameter", j, numstate, numparam) + ": the residual line stands in its place",
                             fileName, reader.tokenLine(), 1, trimmed(name));
            checkNameColumn(name, reader, fileName);
            stray.check(name, ParamArray[j].name, "parameter", j, reader.tokenLine());
            values.params[static_cast<std::size_t>(j)] = readNumberOnLine(reader, fileName);
            reader.readChunk(kChunkLength); // units
            reader.skipLine();
        }
        // A file without a residual line reads as one whose residual is 0.
        values.totalResidual = 0.0;
        if (!reader.atEndIgnoringBlanks()) {
            const std::string_view label = reader.readChunk(kChunkLength);
            if (!isResidualLabel(label))
                stray.refuse("The line after the last parameter must be the residual line (\"Total Residual\" and "
                             "a number): the file holds a line more than the model's "
                                 + std::to_string(numstate) + " states and " + std::to_string(numparam) + " parameters",
                             fileName, reader.tokenLine(), 1, trimmed(label));
            values.totalResidual = readNumberOnLine(reader, fileName);
        }
        if (values.totalResidual == 0.0)
            values.totalResidual = kMissingResidual;
    } catch (const ParseError& error) {
        throw reader.located(error, fileName);
    }
    return values;
}

std::string formatParamFile(int numparam, const paramarray& params, double totalResidual,
                            const statearray& states, int numstate)
{
    std::string text;
    appendL25(text, ModelDef.modelname);
    text += ' ';
    appendL25(text, ModelDef.versionnumber);
    text += ' ';
    text += kStateHeadings;
    text.append(kHeadingsWidth - kStateHeadings.size(), ' ');
    text += kLineEnd;
    for (int i = 1; i <= numstate; ++i) {
        appendL25(text, states[i].name);
        text += ' ';
        appendL25(text, E15(states[i].value));
        text += ' ';
        appendL25(text, states[i].units);
        text += ' ';
        appendFlag(text, states[i].holdconstant);
        text += ' ';
        appendFlag(text, states[i].reset);
        text += kLineEnd;
    }
    for (int j = 1; j <= numparam; ++j) {
        appendL25(text, params[j].name);
        text += ' ';
        appendL25(text, E15(params[j].value));
        text += ' ';
        appendL25(text, params[j].units);
        text += kLineEnd;
    }
    appendL25(text, kResidualLabel);
    text += ' ';
    appendL25(text, G15(totalResidual));
    text += kLineEnd;
    return text;
}

bool ReadParamFile(const std::string& fileName, int numparam, paramarray& params, double& totalResidual,
                   statearray& states, int numstate)
{
    ParamsChanged = false;
    const ParamFileValues values = parseParamFile(readFileText(fileName), fileName, numstate, numparam);
    for (int i = 1; i <= numstate; ++i) {
        const ParamFileValues::State& state = values.states[static_cast<std::size_t>(i)];
        states[i].value = state.value;
        states[i].holdconstant = state.holdconstant;
        states[i].reset = state.reset;
    }
    for (int j = 1; j <= numparam; ++j)
        params[j].value = values.params[static_cast<std::size_t>(j)];
    totalResidual = values.totalResidual;
    return true;
}

void WriteParamFile(const std::string& fileName, int numparam, const paramarray& params, double totalResidual,
                    const statearray& states, int numstate)
{
    writeFileAtomically(fileName, formatParamFile(numparam, params, totalResidual, states, numstate));
    ParamsChanged = false;
}

} // namespace kestrin
