// What a fit evaluates, in this process: the batch's treatments with the measurements, the
// objective over every measurement, and one member's evaluation as a result to store (the
// objective, then every simulated value in the measured series' order).
#pragma once

#include "calibrator/FitEvaluation.h"
#include "calibrator/MeasuredTreatments.h"
#include "ensemble/MemberResult.h"
#include "fitting/MeasurementError.h"
#include "fitting/WeightedSumOfSquares.h"
#include "model/stypes.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

class FitProblem {
public:
    // Sets ParamArray and StateArray from the parameter file of the batch's last line, which
    // gives every parameter not fitted and the initial states. Throws the readers' errors, and
    // std::invalid_argument for errors the objective refuses.
    FitProblem(const std::string& batchFile, const std::string& measuredFile, const std::vector<StateError>& errors);

    const WeightedSumOfSquares& objective() const { return *mObjective; }
    MeasuredTreatments& treatments() { return *mTreatments; }
    const statearray& startStates() const { return mStartStates; }
    // The measures of a member's result: the objective, then every simulated value.
    std::size_t measureCount() const { return 1 + mObjective->measurementCount(); }

    // Runs every treatment with the fitted parameters (`paramIndices` into ParamArray) at
    // `values`. A model error makes a failed result with its message, its measures not numbers.
    MemberResult evaluate(const std::vector<int>& paramIndices, std::span<const double> values);

    // The simulated values held in a result's measures, series by series.
    SimulatedSeries simulatedOf(const std::vector<double>& measures) const;

private:
    statearray mStartStates;
    std::unique_ptr<MeasuredTreatments> mTreatments;
    std::unique_ptr<WeightedSumOfSquares> mObjective;
};

} // namespace kestrin
