// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a fit's charts into files.
#include "ui/ensemble/FitPlotFiles.h"

#include "ensemble/FitAtValues.h"
#include "ensemble/FitGenerations.h"
#include "ensemble/FitObjectiveTrace.h"
#include "ui/calibrator/SimulatedMeasuredChart.h"
#include "ui/ensemble/FitObjectiveChart.h"

#include <algorithm>
#include <filesystem>

namespace kestrin {

namespace {

// The size the window's charts have on a usual screen.
constexpr int kWidth = 1000;
constexpr int kHeight = 650;

} // namespace

PlotFiles writeFitPlots(const FitFolder& folder, const std::string& outFolder, ChartPictureType type)
{
    PlotFiles files;
    // A folder that is already there is no error, so charts can be drawn into the same place
    // again.
    std::filesystem::create_directories(outFolder);
    const FitShape shape = fitShapeOf(folder);
    const FitGenerations generations(folder, shape.factors);
    const GenerationalSearch& search = generations.search();

    FitObjectiveChart objective;
    objective.resize(kWidth, kHeight);
    // The kind of search decides both the chart and its file name: a DreamSearch gives
    // "log-likelihood", any other search "objective".
    if (const auto* dream = dynamic_cast<const DreamSearch*>(&search)) {
        objective.showLogLikelihood(chainLogLikelihoodTrace(dream->sampler()));
        files.written.push_back(writePlotPicture(objective, outFolder, "log-likelihood", type));
    } else {
        FitObjectiveTrace trace(false);
        // Generations count from 1 and the current one is left out: when generation() is 4,
        // generations 1, 2 and 3 are added. At 1 the trace stays empty, and the picture is still
        // written, with the chart's own note that no evaluation has ended.
        for (std::size_t g = 1; g < generations.generation(); ++g)
            trace.add(generations.generationHistory(g, shape.measureCount));
        objective.showObjective(trace);
        files.written.push_back(writePlotPicture(objective, outFolder, "objective", type));
    }

    const std::vector<double> values = fitShownValues(search);
    // Without values there is nothing to run the model at. The objective's picture is already
    // written and stays in the list; only the second chart is replaced by a note.
    if (values.empty()) {
        files.notes.push_back("No measured states over time drawn: the fit has no evaluation that ran to its end yet.");
        return files;
    }
    SimulatedMeasuredChart simulated;
    simulated.showPlots(fitAtValues(folder, values).plots);
    // The size is set after showPlots(), so that the minimum sizes read here are those of the
    // filled chart. The usual size is a lower bound: a chart that needs a height of 1800 gets it,
    // and one that needs 400 still gets 650.
    simulated.resize(std::max(kWidth, simulated.minimumWidth()), std::max(kHeight, simulated.minimumHeight()));
    files.written.push_back(writePlotPicture(simulated, outFolder, "simulated-measured", type));
    return files;
}

} // namespace kestrin
