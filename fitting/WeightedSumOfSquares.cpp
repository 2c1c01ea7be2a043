// SPDX-License-Identifier: GPL-3.0-or-later
// The weighted sum of squared differences over every measurement.
#include "fitting/WeightedSumOfSquares.h"

#include <cmath>
#include <stdexcept>

namespace kestrin {

namespace {

// Scores a simulation against measurements as one number. The constructor rejects fitted errors,
// keeps the series and builds the error model from them; value() then sums the squared scaled
// differences, and definition() words the same sum from the same members.
const std::vector<StateError>& refuseFitted(const std::vector<StateError>& errors)
{
    for (const StateError& error : errors)
        if (error.kind == ErrorKind::Fitted)
            throw std::invalid_argument("the error of " + error.state +
                                        " cannot be fitted by an optimiser: give it as " + error.state + "=SD or " +
                                        error.state + "=PERCENT%");
    return errors;
}

} // namespace

// The series are moved into mSeries before mErrors reads them there, which holds only while the
// class declares mSeries ahead of mErrors. refuseFitted hands back its argument, so its check runs
// before the error model is built.
WeightedSumOfSquares::WeightedSumOfSquares(std::vector<MeasuredSeries> series, const std::vector<StateError>& errors)
    : mSeries(std::move(series)), mErrors(mSeries, refuseFitted(errors), ErrorKind::MeasuredSpread)
{
    for (const MeasuredSeries& s : mSeries)
        mMeasurementCount += s.values.size();
}

double WeightedSumOfSquares::value(const SimulatedSeries& simulated) const
{
    if (simulated.size() != mSeries.size())
        throw std::invalid_argument("the simulated series do not match the measured ones");
    double sum = 0.0;
    for (std::size_t i = 0; i < mSeries.size(); ++i) {
        const std::vector<double>& measured = mSeries[i].values;
        if (simulated[i].size() != measured.size())
            throw std::invalid_argument("a simulated series does not match its measured one");
        for (std::size_t j = 0; j < measured.size(); ++j) {
            // Simulated 7, measured 4 and an SD of 2 give z = 1.5, which adds 2.25.
            const double z = (simulated[i][j] - measured[j]) / mErrors.sd(i, j, {});
            sum += z * z;
        }
    }
    // An infinite sum, such as one from overflowing squares, also becomes NaN.
    return std::isfinite(sum) ? sum : std::nan("");
}

std::string WeightedSumOfSquares::definition() const
{
    return "objective: the sum over " + std::to_string(mMeasurementCount) +
           " measurements of ((simulated - measured) / SD)^2\n" + mErrors.definition();
}

} // namespace kestrin
