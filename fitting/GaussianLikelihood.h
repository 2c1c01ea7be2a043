// SPDX-License-Identifier: GPL-3.0-or-later
// The likelihood a sampler weighs parameter sets by: independent Gaussian errors of every
// measurement, with standard deviations given or fitted as factors of their own.
#pragma once

#include "fitting/MeasuredSeries.h"
#include "fitting/MeasurementError.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

class GaussianLikelihood {
public:
    // States without an error in `errors` have it fitted.
    GaussianLikelihood(std::vector<MeasuredSeries> series, const std::vector<StateError>& errors);

    // The natural logarithm of the likelihood, constants included; `errorFactors` holds the
    // values of the fitted errors in the order of errorFactorPriors(). NaN when a simulated
    // value is not a number.
    double logLikelihood(const SimulatedSeries& simulated, std::span<const double> errorFactors) const;

    // The fitted errors' factors ("sd:STATE") and their priors.
    const std::vector<FactorPrior>& errorFactorPriors() const { return mErrors.fittedPriors(); }

    std::string definition() const;
    const ErrorModel& errors() const { return mErrors; }

    const std::vector<MeasuredSeries>& series() const { return mSeries; }
    std::size_t measurementCount() const { return mMeasurementCount; }

private:
    std::vector<MeasuredSeries> mSeries;
    ErrorModel mErrors;
    std::size_t mMeasurementCount = 0;
};

} // namespace kestrin
