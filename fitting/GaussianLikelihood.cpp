// SPDX-License-Identifier: GPL-3.0-or-later
// The Gaussian log-likelihood over every measurement.
#include "fitting/GaussianLikelihood.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kestrin {

// Sums the log densities of independent Gaussian errors, with the standard deviations taken from
// an ErrorModel in which states without a stated error are fitted. The error model is built from
// mSeries, not from the moved-from argument, so mSeries must stay declared before mErrors. Series
// i and measurement j mean the same in the simulated values, mSeries and mErrors.
GaussianLikelihood::GaussianLikelihood(std::vector<MeasuredSeries> series, const std::vector<StateError>& errors)
    : mSeries(std::move(series)), mErrors(mSeries, errors, ErrorKind::Fitted)
{
    for (const MeasuredSeries& s : mSeries)
        mMeasurementCount += s.values.size();
}

double GaussianLikelihood::logLikelihood(const SimulatedSeries& simulated, std::span<const double> errorFactors) const
{
    if (simulated.size() != mSeries.size())
        throw std::invalid_argument("the simulated series do not match the measured ones");
    if (errorFactors.size() != mErrors.fittedStates().size())
        throw std::invalid_argument("the fitted errors do not match the likelihood's");
    const double logRootTwoPi = 0.5 * std::log(2.0 * std::numbers::pi);
    double sum = 0.0;
    for (std::size_t i = 0; i < mSeries.size(); ++i) {
        const std::vector<double>& measured = mSeries[i].values;
        if (simulated[i].size() != measured.size())
            throw std::invalid_argument("a simulated series does not match its measured one");
        for (std::size_t j = 0; j < measured.size(); ++j) {
            const double sd = mErrors.sd(i, j, errorFactors);
            const double z = (simulated[i][j] - measured[j]) / sd;
            // The -ln(SD) term keeps a fitted SD from growing freely, since a larger one always
            // shrinks z. Simulated 12, measured 10 and SD 2 give z = 1 and add -0.5 - 0.693 -
            // 0.919 = -2.112.
            sum += -0.5 * z * z - std::log(sd) - logRootTwoPi;
        }
    }
    // Infinite sums become NaN too, so a caller has one value to test for.
    return std::isfinite(sum) ? sum : std::nan("");
}

std::string GaussianLikelihood::definition() const
{
    return "log-likelihood: the sum over " + std::to_string(mMeasurementCount) +
           " measurements of -((simulated - measured) / SD)^2 / 2 - ln(SD) - ln(2 pi) / 2\n" + mErrors.definition();
}

} // namespace kestrin
