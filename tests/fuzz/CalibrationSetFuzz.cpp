// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the calibration set reader: any text fills entries 1 to count in line order
// with trimmed symbols and finite gains, touching nothing else of them, or gives an error that
// names the file, the line and its text with the lines before it kept and nothing of the
// failing line stored; the set the calibrator opens from it then resolves its symbols or
// refuses them with an error.
#include "FuzzSupport.h"

#include "calibrator/CalibrationSet.h"
#include "files/FileError.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace kestrin;

// Entries as a table holds them before reading, with values that no line gives.
calsetarray markedEntries()
{
    calsetarray entries;
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        TCalSetEntry& entry = entries[e];
        entry.Valid = e % 2 == 0;
        entry.Row = e + 100;
        entry.Treatment = -e;
        entry.StateSymbol = "state?";
        entry.StateIndex = e + 200;
        entry.ParamSymbol = "param?";
        entry.ParamIndex = e + 300;
        entry.Alpha = -0.125;
        entry.Beta = -0.375;
        entry.LastChange = e + 0.5;
    }
    return entries;
}

bool trimmed(const std::string& symbol)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return symbol.empty() || (!blank(symbol.front()) && !blank(symbol.back()));
}

bool hasComma(const std::string& symbol)
{
    return symbol.find(',') != std::string::npos;
}

// Returns the number of entries read.
int readEntries(std::string_view text)
{
    static const calsetarray marked = markedEntries();
    static calsetarray entries;
    entries = marked;
    std::int32_t count = -1;
    try {
        parseCalSetText(text, "fuzz.cst", count, entries);
    } catch (const EFileError& error) {
        fuzz::require(error.fileName() == "fuzz.cst" && error.line() > 0, "errors name the file and line");
        fuzz::require(text.find(error.text()) != std::string_view::npos, "errors name text of the file");
    }
    fuzz::require(count >= 0 && count <= MaxCalSetEntries, "the count is 0 to 65");
    fuzz::require(std::count(text.begin(), text.end(), '\n') + 1 >= count, "no more entries are read than lines");
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& read = entries[e];
        const TCalSetEntry& was = marked[e];
        fuzz::require(read.Valid == was.Valid && read.Row == was.Row && read.StateIndex == was.StateIndex
                          && read.ParamIndex == was.ParamIndex && read.LastChange == was.LastChange,
                      "indices, row, validity and last change are left as they are");
        if (e > count) {
            fuzz::require(read == was, "entries after the last line read are not touched");
            continue;
        }
        fuzz::require(std::isfinite(read.Alpha) && std::isfinite(read.Beta), "alpha and beta are finite");
        fuzz::require(trimmed(read.StateSymbol) && trimmed(read.ParamSymbol), "symbols are trimmed");
        fuzz::require(!hasComma(read.StateSymbol) && !hasComma(read.ParamSymbol), "a symbol is one field");
    }
    return count;
}

// As the calibrator opens the file: line k tied to row k, symbols resolved, entries checked.
void openSet(std::string_view text)
{
    static CalibrationSet set;
    set.clear();
    try {
        parseCalSetText(text, "fuzz.cst", set.CalSetCount, set.CalSet);
    } catch (const EFileError&) {
    }
    const int read = set.CalSetCount;
    for (int k = 1; k <= read; ++k)
        set.CalSet[set.entryOfRow(k)].Row = k;
    try {
        set.resolveSymbols();
    } catch (const std::runtime_error&) {
        return;
    }
    fuzz::require(set.CalSetCount >= 0 && set.CalSetCount <= read, "no more entries are valid than were read");
    fuzz::require(std::is_sorted(set.CalSetInUse.begin(), set.CalSetInUse.end())
                      && std::adjacent_find(set.CalSetInUse.begin(), set.CalSetInUse.end())
                             == set.CalSetInUse.end(),
                  "the entries in use are listed in text order, each once");
    for (const int e : set.validEntriesInUseOrder()) {
        const TCalSetEntry& entry = set.CalSet[e];
        fuzz::require(entry.StateIndex >= 1 && entry.StateIndex <= ModelDef.numstate
                          && entry.ParamIndex >= 1 && entry.ParamIndex <= ModelDef.numparam,
                      "valid entries name a known state and parameter");
        fuzz::require(entry.Row >= 1 && entry.Row <= read, "valid entries are tied to a row read");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::defineModelOnce();
    const std::string_view text = fuzz::asText(data, size);
    readEntries(text);
    openSet(text);
    return 0;
}
