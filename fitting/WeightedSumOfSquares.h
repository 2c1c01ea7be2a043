// SPDX-License-Identifier: GPL-3.0-or-later
// The objective a fit minimises: the sum over every measurement of the squared difference
// between simulated and measured value, weighted by 1 / SD² of the measurement's error.
#pragma once

#include "fitting/MeasuredSeries.h"
#include "fitting/MeasurementError.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

class WeightedSumOfSquares {
public:
    // States without an error in `errors` are weighed by the spread of their measurements; a
    // fitted error is refused (std::invalid_argument), as are the errors ErrorModel refuses.
    WeightedSumOfSquares(std::vector<MeasuredSeries> series, const std::vector<StateError>& errors);

    // NaN when a simulated value is not a number, so that a failed run counts as the worst.
    double value(const SimulatedSeries& simulated) const;

    // What value() computes, in words, with every state's SD.
    std::string definition() const;

    const std::vector<MeasuredSeries>& series() const { return mSeries; }
    std::size_t measurementCount() const { return mMeasurementCount; }

private:
    std::vector<MeasuredSeries> mSeries;
    ErrorModel mErrors;
    std::size_t mMeasurementCount = 0;
};

} // namespace kestrin
