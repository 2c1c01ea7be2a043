// SPDX-License-Identifier: GPL-3.0-or-later
// An ensemble's set-up, as its folder's ensemble.txt holds it: the method and its sizes, the
// seed, the run options, the measures and the series. `run` and `analyse` take everything from it.
#pragma once

#include "ensemble/Factors.h"
#include "ensemble/UnitDesign.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

enum class EnsembleMethod { Sobol, Morris, OneAtATime, LatinHypercube, MonteCarlo };

struct EnsembleSetup {
    EnsembleMethod method = EnsembleMethod::Sobol;
    std::uint64_t seed = 1;
    std::size_t baseSamples = 0;  // Sobol'
    bool secondOrder = false;     // Sobol'
    bool scramble = false;        // Sobol'
    std::size_t trajectories = 0; // Morris
    int levels = 4;               // Morris
    std::size_t size = 0;         // lhs, mc
    int resamples = 1000;
    std::vector<std::string> runOptions; // ostrel-cli's options but the files, as given
    std::vector<std::string> measures;
    std::vector<std::string> series;
    // The folder's input files (params.par, drivers.drr, ranges.txt, design.txt) with their
    // checksums when the ensemble was made.
    std::vector<std::pair<std::string, std::string>> checksums;
};

// The method's name as written after --method: sobol, morris, oat, lhs, mc; false for another text.
bool methodFromName(std::string_view name, EnsembleMethod& method);
std::string_view methodName(EnsembleMethod method);

// The number of members the set-up's design has for these factors.
std::size_t memberCount(const EnsembleSetup& setup, const Factors& factors);

// The design in the unit cube, drawn from the set-up and its seed: the same every time.
UnitDesign unitDesignOf(const EnsembleSetup& setup, const Factors& factors);

// The key of ensemble.txt's last line: the checksum of every line before it.
inline constexpr std::string_view kSetupChecksumKey = "setup-checksum";

// The text of ensemble.txt, and reading it back. Throws EFileError naming the file and line, and
// for a set-up changed after it was written or without its checksum line.
std::string formatSetup(const EnsembleSetup& setup);
EnsembleSetup parseSetup(std::string_view text, std::string_view fileName);

} // namespace kestrin
