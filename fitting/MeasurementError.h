// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement errors a fit weighs its differences by: per state, a standard deviation given
// in the state's units, a percentage of each measured value, the spread of the measurements
// themselves, or a factor fitted with the parameters.
#pragma once

#include "fitting/FactorPrior.h"
#include "fitting/MeasuredSeries.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

enum class ErrorKind {
    MeasuredSpread, // the sample standard deviation of the state's measurements in the treatment
    Given,          // amount: a standard deviation in the state's units
    Percent,        // amount: percent of each measured value
    Fitted,         // a factor "sd:STATE" fitted beside the parameters
};

struct StateError {
    std::string state;
    ErrorKind kind = ErrorKind::MeasuredSpread;
    double amount = 0.0;
};

// Reads STATE=SD, STATE=PERCENT% or STATE=fit; throws std::invalid_argument quoting the text.
StateError parseStateError(std::string_view text);

// The standard deviation of every measurement, resolved once for a set of measured series.
class ErrorModel {
public:
    // `errors` names states; every other measured state takes `otherwise`. Throws
    // std::invalid_argument when an error names a state no series measures or names one twice,
    // when a percentage meets a measured zero, or when the measurements have no spread to use.
    ErrorModel(const std::vector<MeasuredSeries>& series, const std::vector<StateError>& errors, ErrorKind otherwise);

    // The standard deviation of measurement `index` of series `series`, given the values of the
    // fitted error factors (in the order of fittedStates()).
    double sd(std::size_t series, std::size_t index, std::span<const double> errorFactors) const
    {
        const SeriesError& error = mSeries[series];
        return error.factor < 0 ? error.sds[index] : errorFactors[static_cast<std::size_t>(error.factor)];
    }
    // The standard deviation a measurement of series `series` would have if it measured
    // `simulated`, on any day: the fitted or given one, a percentage of the simulated value, or
    // the treatment's spread.
    double sdAt(std::size_t series, double simulated, std::span<const double> errorFactors) const;

    // The states whose error is fitted; factor k is named "sd:" + fittedStates()[k].
    const std::vector<std::string>& fittedStates() const { return mFittedStates; }
    // Log-uniform from 1 % to 100 % of the state's mean measured value (its magnitude).
    const std::vector<FactorPrior>& fittedPriors() const { return mFittedPriors; }
    // One line per state: "SD of Cf: ...".
    std::string definition() const;

private:
    struct SeriesError {
        int factor = -1;         // into the fitted factors, or -1 when the values below hold
        std::vector<double> sds; // one per measurement
        ErrorKind kind = ErrorKind::Fitted;
        double amount = 0.0;     // a given SD, a percentage, or the spread
    };
    std::vector<SeriesError> mSeries;
    std::vector<std::string> mFittedStates;
    std::vector<FactorPrior> mFittedPriors;
    std::vector<std::string> mDefinitionLines;
};

} // namespace kestrin
