// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the batch file line by line.
#include "calibrator/BatchFile.h"

#include "calibrator/CommaFields.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/TextReader.h"
#include "model/calculate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace kestrin {

// Turns each data line of the one open batch into file names, times, run options and state flags.
// Opening stores the whole text in gBatch and passes the heading, so a batch must be opened before
// ReadBatchLine, which walks it a line at a time and hands each line to parseBatchLine. That
// parser works on copies and reports the column it has reached, which ReadBatchLine joins with the
// file name and line number when a field is bad. The position and the last line read stay in
// gBatch until it is closed or another batch is opened.
std::string BatchFileName;

namespace {

// The one batch file open.
struct OpenBatch {
    std::string fileName;
    std::string text;
    // Reads from a view of `text`, so it has to be set anew whenever `text` is replaced.
    TextReader reader{std::string_view{}};
    bool open = false;
    int lineNumber = 1;
    std::string_view lineText;
};

OpenBatch gBatch;

// Only the first non-blank character counts: "TRUE" and " t" are true, while "1", "F" and an empty
// field are false.
bool flagField(std::string_view field)
{
    const std::string_view text = trimBlanks(field);
    return !text.empty() && (text.front() == 'T' || text.front() == 't');
}

int stateOf(std::string_view symbol)
{
    try {
        return GetArrayIndex(TArrayKind::akState, trimBlanks(symbol));
    } catch (const std::runtime_error& error) {
        // ReadBatchLine catches ParseError alone, so an unknown symbol must become one to be
        // reported with its line and column.
        throw ParseError(error.what(), symbol);
    }
}

} // namespace

void parseBatchLine(std::string_view text, BatchLine& line, statearray& states, int& column)
{
    CommaFields fields(text);
    // Each of these readers sets `column` before converting the field, so that a conversion that
    // throws leaves the column of the field at fault.
    auto textField = [&] {
        const std::string_view field = fields.next();
        column = fields.column();
        return std::string(trimBlanks(field));
    };
    auto numberField = [&] {
        const std::string_view field = fields.next();
        column = fields.column();
        return parseNumberField(field);
    };
    auto wholeField = [&] {
        const std::string_view field = fields.next();
        column = fields.column();
        return parseWholeField(field);
    };
    auto booleanField = [&] {
        const std::string_view field = fields.next();
        column = fields.column();
        return flagField(field);
    };

    BatchLine read;
    read.paramFile = textField();
    read.driverFile = textField();
    read.outputFile = textField();
    read.startTime = numberField();
    read.stopTime = numberField();
    TRunOptions& options = read.options;
    // Starts from the caller's options, so members that have no field in the line keep their
    // values.
    options = line.options;
    options.IntegratorTimeStep = numberField();
    options.DiscreteTimeStep = numberField();
    options.NormalRun = booleanField();
    options.RepeatDrivers = booleanField();
    options.RepeatDriverTime = wholeField();
    options.ResetStates = booleanField();
    options.ResetStateTime = wholeField();
    options.RunToSteadyState = booleanField();
    // The file gives a percentage and the option holds a fraction: 5 becomes 0.05.
    options.SteadyStateCriterion = numberField() / 100.0;
    options.SteadyStateTime = wholeField();
    options.HoldStatesConstant = booleanField();
    options.OutputTimeStep = numberField();
    options.OutputOffset = numberField();
    options.OutputEndOfRunOnly = booleanField();
    options.AppendOutput = booleanField();

    // The lists only set flags; they are applied to a copy so that a bad symbol stores nothing.
    statearray flagged = states;
    if (options.ResetStates) {
        // Symbols each followed by a comma, up to a field that begins with "1".
        while (!fields.remaining().starts_with('1')) {
            const std::string_view symbol = fields.next();
            column = fields.column();
            flagged[stateOf(symbol)].reset = true;
        }
    }
    if (options.HoldStatesConstant) {
        // The marker "1," and then symbols separated by commas, the last one ending the line.
        std::string_view rest = fields.remaining();
        const std::size_t marker = std::min<std::size_t>(2, rest.size());
        // If the line has 100 characters and "1,Cf,Cr" remains, this is 100 - 7 + 2 = 95; adding
        // the list's own 1-based column 1 puts "Cf" at column 96 of the line.
        const int restColumn = static_cast<int>(text.size() - rest.size() + marker); // of the list, from 0
        rest.remove_prefix(marker);
        CommaFields holds(rest);
        do {
            // Each symbol but the last is taken with its comma: without one it is empty.
            const std::string_view symbol = holds.hasComma() ? holds.next() : std::string_view{};
            column = restColumn + holds.column();
            flagged[stateOf(symbol)].holdconstant = true;
        } while (holds.hasComma());
        const std::string_view last = holds.rest();
        column = restColumn + holds.column();
        flagged[stateOf(last)].holdconstant = true;
    }
    // Nothing reaches the caller before this point, when every field and symbol has been accepted.
    line = std::move(read);
    states = std::move(flagged);
}

void OpenBatchFile(const std::string& fileName)
{
    // Closing first means that a file that cannot be read leaves no earlier batch open.
    CloseBatchFile();
    openBatchText(readFileText(fileName), fileName);
}

void openBatchText(std::string text, std::string fileName)
{
    CloseBatchFile();
    gBatch.text = std::move(text);
    gBatch.fileName = std::move(fileName);
    // The text must already be in its final place in gBatch, since the reader keeps a view of it.
    gBatch.reader = TextReader(gBatch.text);
    gBatch.reader.skipLine();
    gBatch.lineNumber = 1;
    gBatch.open = true;
}

bool ReadBatchLine(std::string& paramFile, std::string& driverFile, std::string& outputFile, double& startTime,
                   double& stopTime, statearray& states, TRunOptions& options)
{
    if (!gBatch.open)
        throw EFileError("File not open", BatchFileName);
    for (;;) {
        if (gBatch.reader.atEnd())
            return false;
        ++gBatch.lineNumber;
        gBatch.lineText = gBatch.reader.readLine();
        if (!trimBlanks(gBatch.lineText).empty())
            break;
    }
    BatchLine line;
    line.options = options;
    int column = 0;
    try {
        parseBatchLine(gBatch.lineText, line, states, column);
    } catch (const ParseError& error) {
        throw EFileError(error.what(), gBatch.fileName, gBatch.lineNumber, column, error.text());
    }
    paramFile = std::move(line.paramFile);
    driverFile = std::move(line.driverFile);
    outputFile = std::move(line.outputFile);
    startTime = line.startTime;
    stopTime = line.stopTime;
    options = line.options;
    return true;
}

int batchLineNumber()
{
    return gBatch.lineNumber;
}

std::string_view batchLineText()
{
    // The view is good only until the batch is closed or another is opened.
    return gBatch.lineText;
}

void CloseBatchFile()
{
    gBatch = OpenBatch{};
}

std::string inBatchFolder(const std::string& folder, const std::string& name)
{
    const std::filesystem::path path(name);
    return path.is_absolute() ? name : (std::filesystem::path(folder) / path).string();
}

int GetTreatment(const std::string& outputFile)
{
    std::string name = std::filesystem::path(outputFile).filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Searching from the end finds the last match first: in "run_test_t1.out" the "_t" at index 8
    // is followed by "1", giving 1, before "_test" is reached. Only one digit is read, so "_t12"
    // gives 1.
    for (std::size_t at = name.size(); at-- > 0;) {
        if (name.compare(at, 2, "_t") == 0 && at + 2 < name.size()
            && std::isdigit(static_cast<unsigned char>(name[at + 2])))
            return name[at + 2] - '0';
    }
    return -1;
}

} // namespace kestrin
