// SPDX-License-Identifier: GPL-3.0-or-later
// How far a sampler's fit has come, read from its folder while another process runs it: the
// generations done of those asked for, the acceptance rate and the largest R-hat so far.
#pragma once

#include "ensemble/FitFolder.h"

#include <cstddef>
#include <optional>
#include <string>

namespace kestrin {

class DreamZs;

struct FitProgress {
    std::size_t generation = 0;  // generations done after the chains' starting points
    std::size_t generations = 0; // asked for
    std::size_t chains = 0;
    double acceptanceRate = 0.0; // 0 before the first generation
    double largestRhat = 0.0;    // not a number while a factor's R-hat is not known
    bool ended = false;
    std::string ending; // why it ended, once it did
};

// The largest of the factors' R-hat, or not a number when one of them is not known yet.
double largestRhat(const DreamZs& sampler);

// The progress of the loaded folder's DREAM(ZS) fit; nothing before its first generation was
// stored, or for a fit of another method. Throws EFileError for a state that does not read.
std::optional<FitProgress> readFitProgress(const FitFolder& folder);

} // namespace kestrin
