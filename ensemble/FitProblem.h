// SPDX-License-Identifier: GPL-3.0-or-later
// What a fit evaluates, in this process: the batch's treatments with the measurements, the
// objective (an optimiser's) or the log-likelihood (a sampler's) over every measurement, and one
// member's evaluation as a result to store (that value, then every simulated value in the
// measured series' order).
#pragma once

#include "calibrator/FitEvaluation.h"
#include "calibrator/MeasuredTreatments.h"
#include "ensemble/MemberResult.h"
#include "fitting/FactorPrior.h"
#include "fitting/GaussianLikelihood.h"
#include "fitting/MeasurementError.h"
#include "fitting/WeightedSumOfSquares.h"
#include "model/stypes.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

class FitFolder;

class FitProblem {
public:
    // Sets ParamArray and StateArray from the parameter file of the batch's last line, which
    // gives every parameter not fitted and the initial states. Throws the readers' errors, and
    // std::invalid_argument for errors the objective refuses. With `likelihood`, the Gaussian
    // log-likelihood is evaluated, the errors of states not in `errors` fitted.
    FitProblem(const std::string& batchFile, const std::string& measuredFile, const std::vector<StateError>& errors,
               bool likelihood = false);

    // The objective; only without `likelihood`.
    const WeightedSumOfSquares& objective() const { return *mObjective; }
    bool likelihood() const { return mLikelihood != nullptr; }
    const std::vector<MeasuredSeries>& series() const;
    std::string definition() const;
    std::size_t measurementCount() const { return mMeasurementCount; }
    // The measurement errors of the likelihood; only with `likelihood`.
    const ErrorModel& likelihoodErrors() const { return mLikelihood->errors(); }
    // The fitted errors' factors ("sd:STATE"), evaluated after the parameters.
    std::vector<FactorPrior> errorFactorPriors() const;
    MeasuredTreatments& treatments() { return *mTreatments; }
    const statearray& startStates() const { return mStartStates; }
    // The measures of a member's result: the objective, then every simulated value.
    std::size_t measureCount() const { return 1 + mMeasurementCount; }

    // Runs every treatment with the fitted parameters (`paramIndices` into ParamArray) at
    // `values` (then the fitted errors' values, for the likelihood). A model error makes a failed result with its message, its measures not numbers.
    MemberResult evaluate(const std::vector<int>& paramIndices, std::span<const double> values);

    // The simulated values held in a result's measures, series by series.
    SimulatedSeries simulatedOf(const std::vector<double>& measures) const;

private:
    statearray mStartStates;
    std::unique_ptr<MeasuredTreatments> mTreatments;
    std::unique_ptr<WeightedSumOfSquares> mObjective;
    std::unique_ptr<GaussianLikelihood> mLikelihood;
    std::size_t mMeasurementCount = 0;
};

// The problem of a loaded fit's folder: its copies of the batch and measured data, the errors
// its set-up gives, and the likelihood for a sampler. Sets ParamArray and StateArray as the
// constructor does. Throws as it does.
FitProblem fitProblemOf(const FitFolder& folder);

} // namespace kestrin
