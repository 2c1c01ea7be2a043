// SPDX-License-Identifier: GPL-3.0-or-later
// The half-width of a bootstrap 95 % interval, as SALib reports it: 1.96 standard deviations of
// the resampled estimates.
#pragma once

#include <vector>

namespace kestrin {

inline constexpr double kNormal975 = 1.959963984540054;
inline constexpr int kDefaultResamples = 1000;

// The mean, shifted by the first value so that equal values give that value exactly.
double exactMean(const std::vector<double>& values);

// The sample standard deviation (n - 1), 0 exactly for equal values; NaN for fewer than two.
double sampleDeviation(const std::vector<double>& values);

double bootstrapHalfWidth(const std::vector<double>& estimates);

} // namespace kestrin
