// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration set table, its bookkeeping and its file.
#include "calibrator/CalibrationSet.h"

#include "calibrator/CommaFields.h"
#include "files/AtomicFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/TextReader.h"
#include "model/calculate.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

namespace kestrin {

namespace {

// Keeps the table of state and parameter pairings and converts it to and from comma-separated
// text. Text goes through parseCalSetText, which fills entries from 1 upward, and then
// checkCalSetEntries, which walks the same text again to look up symbols and tie errors to line
// numbers. An entry is taken when its Row is not 0, and CalSetInUse lists the taken entry numbers
// as text; the two have to change together. Valid and CalSetCount are as fresh as the last
// CheckCalibrationSet, so edits to entries need resolveSymbols, which ends with that check, before
// the valid entries are asked for.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSeparator = ", ";

std::string tooManyEntriesMessage()
{
    return "Too many lines in the calibration set file: it holds at most " + std::to_string(MaxCalSetEntries)
           + " entries.";
}

// A set file has no heading line to carry the byte-order mark an editor may put first, as the
// batch and measured-data files do: it is read as the start of the text, not of the first entry.
std::string_view withoutByteOrderMark(std::string_view text)
{
    // The returned view still points into the caller's text, which must outlive it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    return text;
}

} // namespace

bool isNoChoice(std::string_view symbol)
{
    // A single blank counts as no choice, but two blanks count as a symbol. Symbols read from a
    // file are trimmed first, so a blank field arrives here empty.
    return symbol.empty() || symbol == " ";
}

bool TCalSetEntry::stateChosen() const
{
    return !isNoChoice(StateSymbol);
}

bool TCalSetEntry::paramChosen() const
{
    return !isNoChoice(ParamSymbol);
}

bool TCalSetEntry::holdsNothing() const
{
    return Treatment == 0 && !stateChosen() && !paramChosen() && Alpha == 0.0 && Beta == 0.0;
}

bool TCalSetEntry::namesAPairing() const
{
    // Looser than Valid: alpha, beta and the indices are not looked at, so a pairing whose alpha
    // is still 0 is written to the file and not lost.
    return Treatment != 0 && stateChosen() && paramChosen();
}

std::string TCalSetEntry::incompleteReason() const
{
    // The reasons cover the fields a user fills in, not the indices. An entry that is invalid just
    // because an index is out of range therefore gives an empty string, the same as a valid one.
    if (Valid)
        return {};
    std::string reason;
    const auto add = [&reason](std::string_view what) {
        reason += reason.empty() ? "" : ", ";
        reason += what;
    };
    if (Treatment == 0)
        add("no treatment");
    if (!stateChosen())
        add("no state variable");
    if (!paramChosen())
        add("no parameter");
    if (Alpha == 0.0)
        add("alpha is 0");
    if (Beta == 0.0)
        add("beta is 0");
    return reason;
}

int CalibrationSet::FindEntryForRow(int row) const
{
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        // Row 0 marks a free entry, so callers must pass a row other than 0; asking for 0 would
        // return the first free entry.
        if (CalSet[e].Row == row)
            return e;
    }
    return 0;
}

int CalibrationSet::AllocateEntry()
{
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        if (CalSet[e].Row == 0) {
            // The number is listed here, but the entry stays free until the caller sets its Row,
            // as entryOfRow does straight afterwards. Without that, the next call would hand out
            // the same entry again.
            markInUse(e);
            return e;
        }
    }
    throw std::runtime_error("The calibration set is full: it holds at most " + std::to_string(MaxCalSetEntries)
                             + " entries.");
}

int CalibrationSet::entryOfRow(int row)
{
    if (const int found = FindEntryForRow(row))
        return found;
    const int entry = AllocateEntry();
    CalSet[entry].Row = row;
    return entry;
}

void CalibrationSet::CheckCalibrationSet()
{
    CalSetCount = 0;
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        TCalSetEntry& entry = CalSet[e];
        // The run indexes the model's arrays with the indices: a symbol never looked up (an
        // empty box, an unknown name) leaves the entry incomplete.
        const bool indicesKnown = entry.StateIndex >= 1 && entry.StateIndex <= ModelDef.numstate
                                  && entry.ParamIndex >= 1 && entry.ParamIndex <= ModelDef.numparam;
        entry.Valid = entry.Treatment != 0 && entry.stateChosen() && entry.paramChosen() && indicesKnown
                      && entry.Alpha != 0.0 && entry.Beta != 0.0;
        // An entry whose fields have all been emptied gives its row back, so that AllocateEntry
        // can reuse it. One with any field left, even just an alpha, keeps its place.
        if (entry.Row != 0 && entry.holdsNothing()) {
            entry.Row = 0;
            markFree(e);
        }
        if (entry.Valid)
            ++CalSetCount;
    }
}

void CalibrationSet::clear()
{
    CalSet = calsetarray{};
    CalSetCount = 0;
    CalSetInUse.clear();
}

void CalibrationSet::markInUse(int entry)
{
    std::string number = std::to_string(entry);
    // The list is sorted as text, not by value: with entries 1, 2 and 10 in use it reads 1, 10, 2.
    // The search relies on that order, and the equality test keeps a number from being listed
    // twice.
    const auto place = std::lower_bound(CalSetInUse.begin(), CalSetInUse.end(), number);
    if (place == CalSetInUse.end() || *place != number)
        CalSetInUse.insert(place, std::move(number));
}

void CalibrationSet::markFree(int entry)
{
    std::erase(CalSetInUse, std::to_string(entry));
}

// Gives the order of CalSetInUse, which is text order, so entry 10 comes before entry 2;
// entriesOfTreatment goes by entry number instead.
std::vector<int> CalibrationSet::validEntriesInUseOrder() const
{
    std::vector<int> result;
    for (const std::string& number : CalSetInUse) {
        const int e = std::stoi(number);
        if (CalSet[e].Valid)
            result.push_back(e);
    }
    return result;
}

std::vector<int> CalibrationSet::entriesOfTreatment(int treatment) const
{
    std::vector<int> result;
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        if (CalSet[e].Valid && CalSet[e].Treatment == treatment)
            result.push_back(e);
    }
    return result;
}

void CalibrationSet::resolveSymbols()
{
    std::set<std::pair<int, std::string>> chosenStates;
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        TCalSetEntry& entry = CalSet[e];
        if (entry.Row == 0)
            continue;
        if (entry.Treatment != 0 && entry.stateChosen()) {
            // The set holds pairs of treatment and state symbol, so one state may be used in
            // several treatments but once within each. A duplicate throws before
            // CheckCalibrationSet runs, leaving Valid and CalSetCount as they were.
            if (!chosenStates.emplace(entry.Treatment, entry.StateSymbol).second)
                throw std::runtime_error("State Variable, " + entry.StateSymbol
                                         + ", already selected for this treatment.");
            entry.StateIndex = GetArrayIndex(TArrayKind::akState, entry.StateSymbol);
        }
        if (entry.paramChosen())
            entry.ParamIndex = GetArrayIndex(TArrayKind::akParameter, entry.ParamSymbol);
    }
    CheckCalibrationSet();
}

void parseCalSetText(std::string_view text, std::string_view fileName, std::int32_t& count, calsetarray& entries)
{
    TextReader reader(withoutByteOrderMark(text));
    count = 0;
    for (int lineNumber = 1; !reader.atEnd(); ++lineNumber) {
        const std::string_view line = reader.readLine();
        if (trimBlanks(line).empty())
            continue;
        // Tested after blank lines are skipped, so a full table followed by empty lines is
        // accepted. It also keeps entries[count + 1] below within the table.
        if (count == MaxCalSetEntries)
            throw EFileError(tooManyEntriesMessage(), fileName, lineNumber, 0, line);
        CommaFields fields(line);
        // The line is read into a copy, which keeps the entry's other members such as Row. The
        // entry and the count change once all five fields have parsed, so after a bad third line
        // count is 2 and entries 1 and 2 are whole.
        TCalSetEntry read = entries[count + 1];
        try {
            read.Treatment = parseWholeField(fields.next());
            read.StateSymbol = std::string(trimBlanks(fields.next()));
            read.ParamSymbol = std::string(trimBlanks(fields.next()));
            read.Alpha = parseNumberField(fields.next());
            read.Beta = parseNumberField(fields.rest());
        } catch (const ParseError& error) {
            throw EFileError(error.what(), fileName, lineNumber, fields.column(), error.text());
        }
        entries[++count] = std::move(read);
    }
}

// The count must come from parsing this same text: the inner loop looks for the next line that is
// not blank without testing for the end of the text.
void checkCalSetEntries(std::string_view text, std::string_view fileName, std::int32_t count,
                        calsetarray& entries)
{
    TextReader reader(withoutByteOrderMark(text));
    std::set<std::pair<int, std::string>> chosenStates;
    const auto lookUp = [&](TArrayKind kind, const std::string& symbol, int lineNumber) {
        try {
            return GetArrayIndex(kind, symbol);
        } catch (const std::runtime_error& error) {
            throw EFileError(error.what(), fileName, lineNumber, 0, symbol);
        }
    };
    // Entry k is the k-th line that is not blank, as parseCalSetText reads them.
    int lineNumber = 0;
    for (int k = 1; k <= count; ++k) {
        std::string_view line;
        do {
            line = reader.readLine();
            ++lineNumber;
        } while (trimBlanks(line).empty());
        TCalSetEntry& entry = entries[k];
        if (entry.Treatment < 1 || entry.Treatment > MaxTreatments)
            throw EFileError("Invalid treatment number " + std::to_string(entry.Treatment)
                                 + ": treatments are numbered from 1 to " + std::to_string(MaxTreatments) + ".",
                             fileName, lineNumber, 0, line);
        if (entry.stateChosen()) {
            // The lookup comes before the duplicate test, so an unknown symbol is reported as such
            // even when it is repeated.
            entry.StateIndex = lookUp(TArrayKind::akState, entry.StateSymbol, lineNumber);
            if (!chosenStates.emplace(entry.Treatment, entry.StateSymbol).second)
                throw EFileError("State Variable, " + entry.StateSymbol + ", already selected for this treatment.",
                                 fileName, lineNumber, 0, entry.StateSymbol);
        }
        if (entry.paramChosen())
            entry.ParamIndex = lookUp(TArrayKind::akParameter, entry.ParamSymbol, lineNumber);
    }
}

CalSetFileRead readCalSetFileChecked(const std::string& fileName)
{
    const std::string text = readFileText(fileName);
    CalSetFileRead read;
    try {
        parseCalSetText(text, fileName, read.count, read.entries);
    } catch (const EFileError&) {
        // The error is held, not thrown, so that the lines before the bad one are still checked
        // and returned. If one of those fails its check, that error is thrown instead and the held
        // one is dropped.
        read.unreadLine = std::current_exception();
    }
    checkCalSetEntries(text, fileName, read.count, read.entries);
    return read;
}

bool ReadCalSetFile(const std::string& fileName, std::int32_t& count, calsetarray& entries)
{
    // Failures come as exceptions, so the result is true whenever the call returns. Treatment
    // numbers and symbols are not checked here.
    parseCalSetText(readFileText(fileName), fileName, count, entries);
    return true;
}

std::string formatCalSetFile(const std::vector<std::string>& inUse, const calsetarray& entries)
{
    std::string text;
    // Lines follow the text order of the list, so entries 1, 2 and 10 are written as 1, 10, 2, and
    // on reloading the former entry 10 becomes entry 2.
    for (const std::string& number : inUse) {
        const TCalSetEntry& entry = entries[std::stoi(number)];
        if (!entry.namesAPairing())
            continue;
        text += std::to_string(entry.Treatment);
        text += kSeparator;
        text += entry.StateSymbol;
        text += kSeparator;
        text += entry.ParamSymbol;
        text += kSeparator;
        text += G15(entry.Alpha).view();
        text += kSeparator;
        text += G15(entry.Beta).view();
        text += kLineEnd;
    }
    return text;
}

void WriteCalSetFile(const std::string& fileName, const std::vector<std::string>& inUse, const calsetarray& entries)
{
    writeFileAtomically(fileName, formatCalSetFile(inUse, entries));
}

void loadCalibrationSet(const std::string& fileName, CalibrationSet& set)
{
    set.clear();
    // Line k is tied to row k; the lines read before a bad one are kept, as a grid shows them.
    auto tieRows = [&set] {
        // Parsing has filled entries 1 to CalSetCount without setting their rows. After clear()
        // every Row is 0, so entryOfRow(k) takes the first free entry, which is k itself, and also
        // lists it as in use.
        for (int k = 1; k <= set.CalSetCount; ++k)
            set.CalSet[set.entryOfRow(k)].Row = k;
    };
    const std::string text = readFileText(fileName);
    try {
        parseCalSetText(text, fileName, set.CalSetCount, set.CalSet);
    } catch (...) {
        tieRows();
        throw;
    }
    tieRows();
    checkCalSetEntries(text, fileName, set.CalSetCount, set.CalSet);
    // Until here CalSetCount is the number of lines read; this call turns it into the number of
    // valid entries. Three lines, one of them with alpha 0, go from 3 to 2.
    set.resolveSymbols();
}

std::vector<std::string> unusedCalSetLines(const std::string& fileName, const CalibrationSet& set)
{
    // Entry k, tied to row k, came from the k-th line that is not blank.
    const std::string text = readFileText(fileName);
    TextReader reader(withoutByteOrderMark(text));
    std::vector<std::string> unused;
    int k = 0;
    for (int lineNumber = 1; !reader.atEnd(); ++lineNumber) {
        if (trimBlanks(reader.readLine()).empty())
            continue;
        if (++k > MaxCalSetEntries || set.CalSet[k].Row != k)
            break;
        if (const std::string reason = set.CalSet[k].incompleteReason(); !reason.empty())
            unused.push_back("line " + std::to_string(lineNumber) + ": " + reason);
    }
    return unused;
}

} // namespace kestrin
