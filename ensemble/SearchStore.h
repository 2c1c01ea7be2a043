// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's search as its folder keeps it between generations: the state file holds the generation
// pending and the search's state, rewritten whole each time; what the state keeps apart (a
// sampler's chains, which grow every generation) goes to a rows file beside it, appended, so a
// long run writes each row once. The state file counts the rows it goes with: rows after those
// (a store cut short by a kill) are ignored and written over.
#pragma once

#include "ensemble/FitSetup.h"
#include "ensemble/GenerationalSearch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kestrin {

class SearchStore {
public:
    SearchStore(std::string stateFile, std::string rowsFile);

    bool exists() const;
    // Reads the stored search of the set-up's method and returns the generation pending.
    // Throws EFileError for a state or rows that do not read.
    std::size_t read(const FitSetup& setup, std::unique_ptr<GenerationalSearch>& search);
    // Appends the rows added since the last store and makes them durable, then writes the state
    // beside its file and renames it over. Throws EFileError.
    void write(std::size_t generation, const GenerationalSearch& search);

    // The state file's text: the generation pending, the rows kept apart when there are any,
    // then the search's state without them.
    static std::string formatState(std::size_t generation, const GenerationalSearch& search);

private:
    void appendRows(const GenerationalSearch& search);

    std::string mStateFile;
    std::string mRowsFile;
    std::size_t mRows = 0;        // the rows the stored state goes with
    std::uint64_t mRowsBytes = 0; // their length at the start of the rows file
};

} // namespace kestrin
