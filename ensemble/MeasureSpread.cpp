// SPDX-License-Identifier: GPL-3.0-or-later
// The mean, spread and quantiles of a measure over the members.
#include "ensemble/MeasureSpread.h"

#include "ensemble/BootstrapSpread.h"
#include "ensemble/EnsembleNetcdf.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kestrin {

// Sums up one measure over the members. measureSpread first drops the values that are not finite,
// so that all its statistics rest on the same members; variation and hardlyVaries are then worked
// out from the stored mean and deviation.
double MeasureSpread::variation() const
{
    // Answering zero deviation first avoids 0/0 for a measure that is 0 throughout.
    return deviation == 0.0 ? 0.0 : deviation / std::abs(mean);
}

bool MeasureSpread::hardlyVaries() const
{
    return members > 1 && variation() < kHardlyVaries;
}

MeasureSpread measureSpread(std::span<const double> outputs)
{
    std::vector<double> values;
    values.reserve(outputs.size());
    for (double value : outputs)
        if (std::isfinite(value))
            values.push_back(value);
    MeasureSpread spread;
    spread.members = values.size();
    spread.mean = exactMean(values);
    spread.deviation = sampleDeviation(values);
    // A deviation of 2 over 16 members gives a standard error of 0.5.
    const double halfWidth = kNormal975 * spread.deviation / std::sqrt(static_cast<double>(values.size()));
    spread.meanLow = spread.mean - halfWidth;
    spread.meanHigh = spread.mean + halfWidth;
    static_assert(std::size(kSeriesQuantiles) == std::tuple_size_v<decltype(spread.quantiles)>);
    selectedQuantiles(values, kSeriesQuantiles, spread.quantiles);
    return spread;
}

} // namespace kestrin
