// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a fit's progress from its stored search.
#include "ensemble/FitProgress.h"

#include "ensemble/FitGenerations.h"
#include "ensemble/GenerationalSearch.h"
#include "fitting/DreamZs.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

// Summarises a sampler's stored search for display. readFitProgress reads the search back from the
// folder, goes on only if it is a DreamSearch, and copies the sampler's figures, with largestRhat
// reducing the R-hat values to one.
double largestRhat(const DreamZs& sampler)
{
    double largest = 0;
    // Once NaN, the result stays NaN; std::max alone would pass over it, so that 1.1, NaN, 1.3
    // would give 1.3.
    for (const double rhat : sampler.rhat())
        largest = std::isnan(rhat) || std::isnan(largest) ? std::nan("") : std::max(largest, rhat);
    return largest;
}

std::optional<FitProgress> readFitProgress(const FitFolder& folder)
{
    const std::optional<StoredSearch> stored = readStoredSearch(folder);
    // The cast gives null for another kind of search, which then returns like a missing one.
    const auto* dream = stored ? dynamic_cast<const DreamSearch*>(stored->search.get()) : nullptr;
    if (!dream)
        return std::nullopt;
    const DreamZs& sampler = dream->sampler();
    FitProgress progress;
    progress.generation = sampler.generation();
    progress.generations = folder.setup().generations;
    progress.chains = sampler.chainCount();
    progress.acceptanceRate = sampler.acceptanceRate();
    progress.largestRhat = largestRhat(sampler);
    progress.ended = dream->ended();
    if (progress.ended)
        progress.ending = dream->ending();
    return progress;
}

} // namespace kestrin
