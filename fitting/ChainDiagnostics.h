// SPDX-License-Identifier: GPL-3.0-or-later
// Convergence diagnostics of Markov chains: Gelman and Rubin's potential scale reduction factor
// and the effective sample size, each over one factor's values in several chains of equal length.
#pragma once

#include <vector>

namespace kestrin {

// R-hat = sqrt(((n - 1) / n W + B / n) / W), with W the mean of the chains' variances and B / n
// the variance of their means (both with n - 1 and m - 1 denominators). NaN with fewer than two
// chains or two values per chain; 1 when every value is equal.
double gelmanRubin(const std::vector<std::vector<double>>& chains);

// m n / (1 + 2 sum of the autocorrelations), the autocorrelation at lag t > 0 estimated over
// every chain as 1 - (W - mean autocovariance at t) / var+ (autocovariances with 1 / n), summed in pairs while the pairs' sums
// are positive and shrink (Geyer's initial monotone sequence). NaN with fewer than two chains
// or four values per chain, or when every value is equal.
double effectiveSampleSize(const std::vector<std::vector<double>>& chains);

} // namespace kestrin
