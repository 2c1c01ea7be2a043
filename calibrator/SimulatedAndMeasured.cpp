// SPDX-License-Identifier: GPL-3.0-or-later
// The daily runs of a batch's treatments beside their measurements.
#include "calibrator/SimulatedAndMeasured.h"

#include "calibrator/BatchParamFiles.h"
#include "calibrator/MeasuredTreatments.h"
#include "files/ParamFile.h"
#include "model/calculate.h"

#include <stdexcept>
#include <utility>

namespace kestrin {

// Pairs the daily values that the runs return with the measured series at the same index, so the
// two lists must keep the same order. Labels come from the global StateArray, the numbers from the
// runs and the measurements. The batch-start variant first reads parameters and initial states
// from a parameter file, swaps the parameters into the global ParamArray and then goes through the
// same function.
std::vector<SimulatedAndMeasuredPlot> simulatedAndMeasured(const std::string& batchFile,
                                                           const std::string& measuredFile,
                                                           const statearray& startStates)
{
    MeasuredTreatments treatments(batchFile, measuredFile, startStates);
    std::vector<MeasuredTreatments::DailyValues> daily = treatments.simulateDaily();
    std::vector<SimulatedAndMeasuredPlot> plots;
    plots.reserve(daily.size());
    for (std::size_t i = 0; i < daily.size(); ++i) {
        const MeasuredSeries& series = treatments.series()[i];
        const Tstatevariable& state = StateArray[GetArrayIndex(TArrayKind::akState, series.state)];
        const std::string units = state.units.empty() ? std::string() : " (" + state.units + ")";
        SimulatedAndMeasuredPlot plot;
        plot.treatment = series.treatment;
        plot.state = series.state;
        plot.title = "Treatment " + series.treatment + ": " + series.state + ", " + state.name + units;
        plot.axisLabel = series.state + units;
        plot.days = std::move(daily[i].days);
        plot.simulated = std::move(daily[i].values);
        plot.measuredDays.assign(series.days.begin(), series.days.end());
        plot.measured = series.values;
        plots.push_back(std::move(plot));
    }
    return plots;
}

std::vector<SimulatedAndMeasuredPlot> simulatedAndMeasuredAtBatchStart(const std::string& batchFile,
                                                                       const std::string& measuredFile)
{
    const std::vector<std::string> paramFiles = batchParamFiles(batchFile);
    if (paramFiles.empty())
        throw std::runtime_error(batchFile + ": the batch file has no treatment line");
    // Both start as copies of the globals, so an entry the reader does not set keeps the model's
    // own value.
    paramarray parameters = ParamArray;
    statearray startStates = StateArray;
    double totalResidual = 0.0;
    ReadParamFile(paramFiles.back(), ModelDef.numparam, parameters, totalResidual, startStates, ModelDef.numstate);
    // The runs read ParamArray; the model's own parameters come back however they end.
    struct ParametersKeeper {
        paramarray& held;
        ~ParametersKeeper() { std::swap(ParamArray, held); }
    } keeper{parameters};
    // From here `parameters` holds the model's own values, which the keeper swaps back after the
    // returned plots are built, or while an exception unwinds. The keeper is declared after
    // `parameters` and so is destroyed before it.
    std::swap(ParamArray, parameters);
    return simulatedAndMeasured(batchFile, measuredFile, startStates);
}

} // namespace kestrin
