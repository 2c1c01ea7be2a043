// SPDX-License-Identifier: GPL-3.0-or-later
// The fit statistics, each over the pairs of simulated and measured values.
#include "fitting/FitStatistics.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

// Scores simulated values against measured ones, paired by index, so both spans must have the same
// length. Empty input gives NaN, as does a ratio whose denominator would be zero, and that NaN
// carries through whatever is computed from it. fitStatistics() gathers the separate scores, and
// klingGupta() builds on correlation() and the two helpers for the mean and the spread.
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// Divides by the count, so callers return for empty input before they get here.
double mean(std::span<const double> values)
{
    double sum = 0.0;
    for (const double value : values)
        sum += value;
    return sum / static_cast<double>(values.size());
}

// The population standard deviation.
double spread(std::span<const double> values, double centre)
{
    double sum = 0.0;
    for (const double value : values)
        sum += (value - centre) * (value - centre);
    return std::sqrt(sum / static_cast<double>(values.size()));
}

} // namespace

double rootMeanSquareError(std::span<const double> simulated, std::span<const double> measured)
{
    assert(simulated.size() == measured.size());
    if (measured.empty())
        return kUndefined;
    double sum = 0.0;
    for (std::size_t i = 0; i < measured.size(); ++i)
        sum += (simulated[i] - measured[i]) * (simulated[i] - measured[i]);
    return std::sqrt(sum / static_cast<double>(measured.size()));
}

double meanBias(std::span<const double> simulated, std::span<const double> measured)
{
    assert(simulated.size() == measured.size());
    if (measured.empty())
        return kUndefined;
    double sum = 0.0;
    // Simulated minus measured: a positive bias means the simulation is too high on average, and
    // errors of opposite sign cancel.
    for (std::size_t i = 0; i < measured.size(); ++i)
        sum += simulated[i] - measured[i];
    return sum / static_cast<double>(measured.size());
}

double nashSutcliffe(std::span<const double> simulated, std::span<const double> measured)
{
    assert(simulated.size() == measured.size());
    if (measured.empty())
        return kUndefined;
    const double measuredMean = mean(measured);
    double residual = 0.0;
    double variation = 0.0;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        residual += (simulated[i] - measured[i]) * (simulated[i] - measured[i]);
        variation += (measured[i] - measuredMean) * (measured[i] - measuredMean);
    }
    // 1 is a perfect match, 0 is no better than predicting the measured mean, and below 0 is
    // worse. Measured 1, 2, 3 against simulated 1, 2, 4 gives 1 - 1 / 2 = 0.5. Constant
    // measurements have no variation to compare with.
    return variation > 0.0 ? 1.0 - residual / variation : kUndefined;
}

double correlation(std::span<const double> simulated, std::span<const double> measured)
{
    assert(simulated.size() == measured.size());
    if (measured.empty())
        return kUndefined;
    const double simulatedMean = mean(simulated);
    const double measuredMean = mean(measured);
    double product = 0.0;
    double simulatedSquares = 0.0;
    double measuredSquares = 0.0;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const double s = simulated[i] - simulatedMean;
        const double m = measured[i] - measuredMean;
        product += s * m;
        simulatedSquares += s * s;
        measuredSquares += m * m;
    }
    // A constant series on either side has no correlation; the negated test catches NaN sums as
    // well.
    if (!(simulatedSquares > 0.0 && measuredSquares > 0.0))
        return kUndefined;
    // The sums are left undivided because the counts would cancel between numerator and
    // denominator.
    return product / std::sqrt(simulatedSquares * measuredSquares);
}

KlingGupta klingGupta(std::span<const double> simulated, std::span<const double> measured)
{
    assert(simulated.size() == measured.size());
    if (measured.empty())
        return {kUndefined, kUndefined, kUndefined, kUndefined};
    const double simulatedMean = mean(simulated);
    const double measuredMean = mean(measured);
    const double measuredSpread = spread(measured, measuredMean);
    KlingGupta result;
    result.r = correlation(simulated, measured);
    // The ratio of the spreads: above 1 the simulation varies more than the measurements.
    result.alpha = measuredSpread > 0.0 ? spread(simulated, simulatedMean) / measuredSpread : kUndefined;
    result.beta = measuredMean != 0.0 ? simulatedMean / measuredMean : kUndefined;
    // One minus the distance of the three components from their ideal of 1 each: r = 1, alpha =
    // 1.3 and beta = 1.4 give 1 - sqrt(0.09 + 0.16) = 0.5. One undefined component makes the whole
    // score NaN, so a constant simulation has no score even though its alpha may be 0.
    result.kge = 1.0 - std::sqrt((result.r - 1.0) * (result.r - 1.0) + (result.alpha - 1.0) * (result.alpha - 1.0) +
                                 (result.beta - 1.0) * (result.beta - 1.0));
    return result;
}

FitStatistics fitStatistics(std::span<const double> simulated, std::span<const double> measured)
{
    FitStatistics statistics;
    statistics.n = measured.size();
    statistics.rmse = rootMeanSquareError(simulated, measured);
    statistics.bias = meanBias(simulated, measured);
    statistics.nse = nashSutcliffe(simulated, measured);
    statistics.kge = klingGupta(simulated, measured);
    // The squared correlation, not the Nash-Sutcliffe value: it ignores offset, scale and sign, so
    // a simulation that exactly mirrors the measurements still gets 1.
    statistics.r2 = statistics.kge.r * statistics.kge.r;
    return statistics;
}

} // namespace kestrin
