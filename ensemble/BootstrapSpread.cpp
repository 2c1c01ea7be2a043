// SPDX-License-Identifier: GPL-3.0-or-later
// Means and spreads shared by the estimators.
#include "ensemble/BootstrapSpread.h"

#include <cmath>
#include <limits>

namespace kestrin {

double exactMean(const std::vector<double>& values)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    // Only the differences from the first value are summed: for 2, 4 and 9 they are 0, 2 and 7, so
    // the mean is 2 + 9 / 3 = 5.
    double shifted = 0.0;
    for (double v : values)
        shifted += v - values.front();
    return values.front() + shifted / static_cast<double>(values.size());
}

double sampleDeviation(const std::vector<double>& values)
{
    if (values.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    const double mean = exactMean(values);
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    // For 2, 4 and 9 the squares are 9 + 1 + 16 = 26, and the result is the root of 26 / 2, about
    // 3.61.
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

double bootstrapHalfWidth(const std::vector<double>& estimates)
{
    return kNormal975 * sampleDeviation(estimates);
}

} // namespace kestrin
