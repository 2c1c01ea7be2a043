// The daily runs of a batch's treatments beside their measurements.
#include "calibrator/SimulatedAndMeasured.h"

#include "calibrator/MeasuredTreatments.h"
#include "model/calculate.h"

namespace kestrin {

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

} // namespace kestrin
