// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's objective generation by generation, as its chart draws it: the spread of each
// generation's values and the best value so far, an optimiser's from its evaluations' records,
// a sampler's from the log-likelihoods of its chains' states.
#pragma once

#include "ensemble/FitGenerations.h"
#include "fitting/DreamZs.h"

#include <cstddef>
#include <span>
#include <vector>

namespace kestrin {

struct GenerationObjective {
    std::size_t generation = 0;
    std::size_t evaluations = 0; // every evaluation up to and with this generation's
    double lowest = 0.0;         // of the generation's values; not numbers when none is finite
    double highest = 0.0;
    double best = 0.0; // the best value up to and with this generation; not a number before any
};

class FitObjectiveTrace {
public:
    // `higherIsBetter` for a log-likelihood, not for an objective that is minimised.
    explicit FitObjectiveTrace(bool higherIsBetter) : mHigherIsBetter(higherIsBetter) {}

    // The next generation's values, failed evaluations not numbers.
    void add(std::size_t generation, std::span<const double> values);
    // An optimiser's told generation, from its records.
    void add(const std::vector<FitEvaluationRecord>& generation);

    bool higherIsBetter() const { return mHigherIsBetter; }
    const std::vector<GenerationObjective>& generations() const { return mGenerations; }

private:
    bool mHigherIsBetter;
    std::vector<GenerationObjective> mGenerations;
};

// The log-likelihoods of the chains' states from the starting points (generation 0) on; a
// generation's evaluations are its chains'.
FitObjectiveTrace chainLogLikelihoodTrace(const DreamZs& dream);

} // namespace kestrin
