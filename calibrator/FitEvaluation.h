// SPDX-License-Identifier: GPL-3.0-or-later
// One evaluation of a fit: the fitted parameters' values set in ParamArray, every treatment run,
// and the objective or the log-likelihood of the simulated values. A run that the model ends
// with an error is a failed evaluation (not a number, its message kept), not an error of the
// caller: an optimiser counts it as the worst, a sampler rejects it.
#pragma once

#include "calibrator/MeasuredTreatments.h"
#include "fitting/GaussianLikelihood.h"
#include "fitting/WeightedSumOfSquares.h"

#include <span>
#include <string>
#include <vector>

namespace kestrin {

class FitEvaluation {
public:
    // `paramIndices` into ParamArray, in the order of the values evaluated.
    FitEvaluation(MeasuredTreatments& treatments, std::vector<int> paramIndices)
        : mTreatments(treatments), mParamIndices(std::move(paramIndices))
    {
    }

    // `values` holds one value per parameter. ParamArray is as it was afterwards.
    double objective(const WeightedSumOfSquares& objective, std::span<const double> values);
    // The same, keeping the simulated values (not numbers when the run failed).
    double objective(const WeightedSumOfSquares& objective, std::span<const double> values,
                     SimulatedSeries& simulated);
    // `values` holds the parameters' values, then the fitted errors' (as the likelihood lists
    // them).
    double logLikelihood(const GaussianLikelihood& likelihood, std::span<const double> values);
    // The same, keeping the simulated values (not numbers when the run failed).
    double logLikelihood(const GaussianLikelihood& likelihood, std::span<const double> values,
                         SimulatedSeries& simulated);

    // The message of the last failed evaluation; empty when it did not fail.
    const std::string& failure() const { return mFailure; }

private:
    // The simulated values with the parameters set, or false when the model failed.
    bool simulate(std::span<const double> values, SimulatedSeries& simulated);

    MeasuredTreatments& mTreatments;
    std::vector<int> mParamIndices;
    std::vector<double> mKeptValues; // the model's values of the fitted parameters during a run
    std::string mFailure;
};

} // namespace kestrin
