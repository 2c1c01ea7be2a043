// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration set: which parameter is moved against which measured state of which
// treatment, with its two gains; the table the calibrator's grid edits and the run reads, and
// the calibration set file (".cst") that stores it.
#pragma once

#include "model/stypes.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

inline constexpr int MaxCalSetEntries = 65;
inline constexpr int MaxTreatments = 8;

struct TCalSetEntry {
    bool Valid = false;         // treatment, state, parameter, alpha and beta are all given
    std::int32_t Row = 0;       // the grid row the entry belongs to; 0: the entry is free
    std::int32_t Treatment = 0; // 1 to 8; 0: none chosen
    std::string StateSymbol;    // empty or a single blank: none chosen
    std::int32_t StateIndex = 0;
    std::string ParamSymbol;    // empty or a single blank: none chosen
    std::int32_t ParamIndex = 0;
    double Alpha = 0.0;         // gain on simulated - measured; 0: not given
    double Beta = 0.0;          // gain on the simulated rate of change; 0: not given
    double LastChange = 0.0;    // the change the last update applied to the parameter

    bool stateChosen() const;
    bool paramChosen() const;
    // Tied to nothing the user entered: no treatment, state, parameter, alpha or beta.
    bool holdsNothing() const;
    // Names a treatment, a state and a parameter: what the set file keeps of an entry, its
    // gains as they stand, so that a row held back by a gain of 0 is not lost.
    bool namesAPairing() const;
    // Why the entry is not valid, as "alpha is 0" or "no parameter, beta is 0"; empty when valid.
    std::string incompleteReason() const;
    bool operator==(const TCalSetEntry&) const = default;
};

using calsetarray = OneBasedArray<TCalSetEntry, MaxCalSetEntries>;

// True for the empty text and a single blank, the boxes' "nothing chosen".
bool isNoChoice(std::string_view symbol);

// The set with its bookkeeping: which entries are in use and how many are valid.
struct CalibrationSet {
    calsetarray CalSet;
    std::int32_t CalSetCount = 0; // the number of valid entries
    // The numbers of the entries in use as decimal text, sorted as text (1, 10, 11, ..., 2,
    // 20, ...), each once: the order in which the set file lists them.
    std::vector<std::string> CalSetInUse;

    // The first entry tied to `row`, or 0.
    int FindEntryForRow(int row) const;
    // The lowest-numbered free entry, now in use (its Row is still 0: the caller ties it).
    // Throws std::runtime_error when all 65 are taken.
    int AllocateEntry();
    // The entry tied to `row`, tying a free one to it when there is none.
    int entryOfRow(int row);

    // Marks each entry valid or not, frees the entries tied to a row that hold nothing, and
    // recounts CalSetCount. An entry is valid when it names a treatment, a state and a
    // parameter whose indices lie in the catalogue, and non-zero gains.
    void CheckCalibrationSet();

    // Every entry free and empty, nothing in use.
    void clear();

    // Adds the entry number to CalSetInUse in its text order, unless it is there already.
    void markInUse(int entry);
    void markFree(int entry);

    // The numbers of the valid entries in CalSetInUse order.
    std::vector<int> validEntriesInUseOrder() const;

    // The valid entries of one treatment, in entry order.
    std::vector<int> entriesOfTreatment(int treatment) const;

    // Fills the state and parameter indices of the entries that name them, as choosing the
    // symbols in the grid does. Throws std::runtime_error "State Variable, <symbol>, already
    // selected for this treatment." when one treatment names a state twice, and the lookup
    // error of an unknown symbol.
    void resolveSymbols();
};

// Reads every line of the file into entries[1..count], in line order: treatment, state symbol,
// parameter symbol, alpha, beta. Indices, Row, Valid and LastChange are left as they are.
// Entries read before a bad line stay; the bad line stores nothing and throws EFileError
// naming the file, the line and the offending text. More than 65 lines are refused.
bool ReadCalSetFile(const std::string& fileName, std::int32_t& count, calsetarray& entries);

// Parses the text of a calibration set file, as ReadCalSetFile does.
void parseCalSetText(std::string_view text, std::string_view fileName, std::int32_t& count, calsetarray& entries);

// Checks entries[1..count], read from `text` by parseCalSetText, as a set to be opened whole:
// each names a treatment from 1 to 8, symbols the catalogue knows (or none), and no treatment
// holds a state twice. Fills their state and parameter indices. Throws EFileError naming the
// file, the entry's line and the offending text.
void checkCalSetEntries(std::string_view text, std::string_view fileName, std::int32_t count,
                        calsetarray& entries);

// A calibration set file read for the calibrator's grid.
struct CalSetFileRead {
    std::int32_t count = 0;
    calsetarray entries; // [1..count], their indices filled
    // A line after these that could not be read (a field that is no number, too many lines):
    // the lines before it are kept, as the grid shows them, and this error is reported.
    std::exception_ptr unreadLine;
};

// Reads a calibration set file for the grid. An entry naming an unknown symbol or treatment,
// or a state twice for one treatment, refuses the whole file: EFileError is thrown, naming the
// file, the line and the offending text.
CalSetFileRead readCalSetFileChecked(const std::string& fileName);

// The text of the calibration set file: one line per entry named in inUse, in its order, that
// names a pairing (valid, or only a gain of 0 short of it); alpha and beta with 15 significant
// digits.
std::string formatCalSetFile(const std::vector<std::string>& inUse, const calsetarray& entries);

// Writes the file whole (it replaces an old one only once complete). Throws EFileError.
void WriteCalSetFile(const std::string& fileName, const std::vector<std::string>& inUse, const calsetarray& entries);

// Opens a calibration set file as the calibrator's File menu does: the set is cleared, line k
// goes into entry k tied to row k, the symbols are resolved and the entries checked. Throws
// EFileError for a line that cannot be read or names what checkCalSetEntries refuses.
void loadCalibrationSet(const std::string& fileName, CalibrationSet& set);

// For each line of a set loaded by loadCalibrationSet that a run does not use, its number in
// the file and why: "line 2: alpha is 0".
std::vector<std::string> unusedCalSetLines(const std::string& fileName, const CalibrationSet& set);

} // namespace kestrin
