// SPDX-License-Identifier: GPL-3.0-or-later
// Pooled posterior draws and their correlations.
#include "fitting/PosteriorDraws.h"

#include "fitting/FitStatistics.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

// Pools the draws of each factor over the chains and ranks pairs of factors by the size of their
// correlation. All factors append their chains in the order chainValues returns them;
// mostCorrelatedPairs needs this, as it pairs draws by position.
std::vector<std::vector<double>> pooledDraws(const DreamZs& dream, std::size_t burnIn)
{
    std::vector<std::vector<double>> draws(dream.dimensions());
    for (std::size_t j = 0; j < dream.dimensions(); ++j)
        for (const std::vector<double>& chain : dream.chainValues(j, burnIn))
            draws[j].insert(draws[j].end(), chain.begin(), chain.end());
    return draws;
}

std::vector<FactorPair> mostCorrelatedPairs(const std::vector<std::vector<double>>& draws, std::size_t count)
{
    std::vector<FactorPair> pairs;
    for (std::size_t i = 0; i < draws.size(); ++i)
        for (std::size_t j = i + 1; j < draws.size(); ++j)
            pairs.push_back({i, j, correlation(draws[i], draws[j])});
    // NaN must not reach the comparison, where it would break the ordering std::stable_sort
    // requires. As -1 it ranks below even a correlation of 0.
    const auto size = [](const FactorPair& pair) {
        return std::isnan(pair.correlation) ? -1.0 : std::abs(pair.correlation);
    };
    std::stable_sort(pairs.begin(), pairs.end(),
                     [&](const FactorPair& a, const FactorPair& b) { return size(a) > size(b); });
    if (pairs.size() > count)
        pairs.resize(count);
    return pairs;
}

} // namespace kestrin
