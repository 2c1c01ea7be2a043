// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's objective over its generations.
#include "ensemble/FitObjectiveTrace.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

// Builds one record per generation from objective values, pairing the generation's lowest and
// highest with the best seen so far. Both sources, an optimiser's records and a sampler's chain
// states, end in the span overload of add, where NaN stands for a failed evaluation. Each record
// continues from the one before it, so generations must be added in order.
void FitObjectiveTrace::add(std::size_t generation, std::span<const double> values)
{
    GenerationObjective told;
    told.generation = generation;
    // A running total that counts failed values too: 8 before and 3 now store 11.
    told.evaluations = (mGenerations.empty() ? 0 : mGenerations.back().evaluations) + values.size();
    told.lowest = std::nan("");
    told.highest = std::nan("");
    told.best = mGenerations.empty() ? std::nan("") : mGenerations.back().best;
    for (const double value : values) {
        if (!std::isfinite(value))
            continue;
        told.lowest = std::isnan(told.lowest) ? value : std::min(told.lowest, value);
        told.highest = std::isnan(told.highest) ? value : std::max(told.highest, value);
    }
    const double generationBest = mHigherIsBetter ? told.highest : told.lowest;
    // Comparisons with NaN are false, so a generation without a finite value leaves the earlier
    // best in place.
    if (std::isnan(told.best) || (mHigherIsBetter ? generationBest > told.best : generationBest < told.best))
        told.best = generationBest;
    mGenerations.push_back(told);
}

void FitObjectiveTrace::add(const std::vector<FitEvaluationRecord>& generation)
{
    std::vector<double> values;
    for (const FitEvaluationRecord& evaluation : generation)
        values.push_back(evaluation.ok ? evaluation.objective : std::nan(""));
    add(generation.empty() ? 0 : generation.front().generation, values);
}

FitObjectiveTrace chainLogLikelihoodTrace(const DreamZs& dream)
{
    FitObjectiveTrace trace(true);
    const std::size_t chains = dream.chainCount();
    std::vector<double> values(chains);
    // Samples are read in blocks of one state per chain, and an incomplete last block is left out:
    // 8 samples of 3 chains give generations 0 and 1.
    for (std::size_t first = 0; first + chains <= dream.samples().size(); first += chains) {
        for (std::size_t c = 0; c < chains; ++c)
            values[c] = dream.samples()[first + c].logLikelihood;
        trace.add(first / chains, values);
    }
    return trace;
}

} // namespace kestrin
