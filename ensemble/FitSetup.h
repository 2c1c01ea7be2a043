// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's set-up, as its folder's fit.txt holds it: the optimiser and its settings, the
// measurement errors given, the objective's definition and the checksums of the copied inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

struct FitSetup {
    std::string method = "sce"; // or "dream"
    std::uint64_t seed = 1;
    std::size_t complexes = 0; // 0: the optimiser's default
    std::size_t maxEvaluations = 5000;
    std::size_t chains = 3;         // dream
    std::size_t generations = 2000; // dream
    double untilRhat = 0.0;         // dream: above 1, stop once every R-hat is below it
    std::vector<std::string> errors; // STATE=SD, STATE=PERCENT% or (dream) STATE=fit, as given
    std::string objective;           // the objective's definition, in words, one or more lines
    // The folder's input files with their checksums when the fit was made.
    std::vector<std::pair<std::string, std::string>> checksums;
};

// DREAM(ZS) runs at least this many chains: fewer leave R-hat, which compares them, without
// meaning, and the archive's jumps without variety.
constexpr std::size_t kFewestChains = 3;

// What is wrong with a sampler's number of chains, as create and the windows say it; nothing
// when it will do.
std::optional<std::string> chainsProblem(std::size_t chains);

// The text of fit.txt, ending with the checksum of every line before it, and reading it back.
// Throws EFileError naming the file and line, and for a set-up changed after it was written.
std::string formatFitSetup(const FitSetup& setup);
FitSetup parseFitSetup(std::string_view text, std::string_view fileName);

} // namespace kestrin
