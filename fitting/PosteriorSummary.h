// SPDX-License-Identifier: GPL-3.0-or-later
// What a DREAM(ZS) run says of each factor: the posterior's mean, spread and quantiles over the
// draws after burn-in, with R-hat and the effective sample size, beside the prior's bounds; and
// the chains and the summary as CSV text.
#pragma once

#include "fitting/DreamZs.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

struct FactorSummary {
    std::string name;
    double mean = 0.0;
    double sd = 0.0;
    double q2_5 = 0.0;
    double q25 = 0.0;
    double q50 = 0.0;
    double q75 = 0.0;
    double q97_5 = 0.0;
    double rhat = 0.0;
    double ess = 0.0;
    double lower = 0.0; // the prior's bounds, infinite where it has none
    double upper = 0.0;
};

// The quantile at p of sorted values, interpolated linearly between order statistics at
// (n - 1) p (the "type 7" of R and numpy's default).
double sortedQuantile(std::span<const double> sorted, double p);

// Every factor over the draws of generations `burnIn` onwards (all chains pooled); R-hat and the
// effective sample size over the same generations of each chain.
std::vector<FactorSummary> posteriorSummary(const DreamZs& dream, std::size_t burnIn);

// The burn-in by default: the first half of the generations, the starting points included.
inline std::size_t halfOfTheChains(const DreamZs& dream)
{
    return (dream.generation() + 1) - (dream.generation() + 1) / 2;
}

// posterior-summary.csv: factor,mean,sd,q2.5,q25,q50,q75,q97.5,rhat,ess,lower,upper.
std::string posteriorSummaryCsv(const std::vector<FactorSummary>& summary);

// chains.csv: chain,generation, every factor, log_likelihood,log_prior,accepted (0 or 1); one
// line per chain and generation, generation by generation, from `firstGeneration` on (the
// draws after a burn-in, for posterior.csv).
std::string chainsCsv(const DreamZs& dream, std::size_t firstGeneration = 0);

// Whether the chains converged, in words: every R-hat below 1.1, or the factors whose R-hat is
// 1.1 or more, those above 1.2 said not to have converged.
std::string convergenceText(const std::vector<FactorSummary>& summary);

} // namespace kestrin
