// SPDX-License-Identifier: GPL-3.0-or-later
// The posterior draws of a DREAM(ZS) run pooled over its chains, and which factors move together
// in them: the pairs of factors ranked by the size of their correlation.
#pragma once

#include "fitting/DreamZs.h"

#include <cstddef>
#include <vector>

namespace kestrin {

// Each factor's values from generation `burnIn` on, chain after chain.
std::vector<std::vector<double>> pooledDraws(const DreamZs& dream, std::size_t burnIn);

struct FactorPair {
    std::size_t first = 0; // first < second
    std::size_t second = 0;
    double correlation = 0.0;
};

// Every pair of factors with Pearson's correlation of their draws, the largest |correlation| first (pairs without a correlation last), at
// most `count` of them; equal sizes keep the factors' order.
std::vector<FactorPair> mostCorrelatedPairs(const std::vector<std::vector<double>>& draws, std::size_t count);

} // namespace kestrin
