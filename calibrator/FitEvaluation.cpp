// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's evaluation from parameter values to the objective or the log-likelihood.
#include "calibrator/FitEvaluation.h"

#include "files/FileError.h"
#include "model/FloatingPointFaults.h"
#include "model/ModelGlobalsKept.h"
#include "model/stypes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrin {

// Every public method goes through simulate, which sets the leading values as the fitted
// parameters, runs the treatments and turns three kinds of error into a false return with the
// message in mFailure. The callers then hand the simulated series to the objective or the
// likelihood, or return not a number after a failed run. Other exceptions pass on to the caller.
bool FitEvaluation::simulate(std::span<const double> values, SimulatedSeries& simulated)
{
    // More values than parameters are accepted, because the likelihood's fitted errors follow them
    // in the same span.
    if (values.size() < mParamIndices.size())
        throw std::invalid_argument("a fit's evaluation needs a value for every fitted parameter");
    const ParamValuesSet fitted(mParamIndices, values, mKeptValues);
    mFailure.clear();
    try {
        simulated = mTreatments.simulate();
    } catch (const ERunTimeError& error) {
        mFailure = error.what();
    } catch (const EFloatingPointFault& error) {
        mFailure = error.what();
    } catch (const EFileError& error) {
        mFailure = error.what();
    }
    return mFailure.empty();
}

double FitEvaluation::objective(const WeightedSumOfSquares& objective, std::span<const double> values)
{
    SimulatedSeries simulated;
    return simulate(values, simulated) ? objective.value(simulated) : std::nan("");
}

double FitEvaluation::objective(const WeightedSumOfSquares& objective, std::span<const double> values,
                                SimulatedSeries& simulated)
{
    if (simulate(values, simulated))
        return objective.value(simulated);
    // After a failed run `simulated` was never assigned, so it keeps the shape the caller gave it
    // and only its numbers are overwritten; an empty one stays empty.
    for (std::vector<double>& series : simulated)
        std::fill(series.begin(), series.end(), std::nan(""));
    return std::nan("");
}

double FitEvaluation::logLikelihood(const GaussianLikelihood& likelihood, std::span<const double> values)
{
    SimulatedSeries simulated;
    if (!simulate(values, simulated))
        return std::nan("");
    // Leaves out the parameters: with 3 of them and 5 values, the likelihood gets the last 2.
    return likelihood.logLikelihood(simulated, values.subspan(mParamIndices.size()));
}

double FitEvaluation::logLikelihood(const GaussianLikelihood& likelihood, std::span<const double> values,
                                    SimulatedSeries& simulated)
{
    if (simulate(values, simulated))
        return likelihood.logLikelihood(simulated, values.subspan(mParamIndices.size()));
    for (std::vector<double>& series : simulated)
        std::fill(series.begin(), series.end(), std::nan(""));
    return std::nan("");
}

} // namespace kestrin
