// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a sampled fit's views into files.
#include "ui/ensemble/DreamPlotFiles.h"

#include "ensemble/FitGenerations.h"
#include "ensemble/GenerationalSearch.h"
#include "ensemble/PredictiveBandsFile.h"
#include "fitting/RhatHistory.h"
#include "ui/ensemble/DreamHistogramChart.h"
#include "ui/ensemble/DreamPairChart.h"
#include "ui/ensemble/DreamTraceChart.h"
#include "ui/ensemble/PredictiveBandsChart.h"
#include "ui/ensemble/RhatChart.h"

#include <filesystem>
#include <stdexcept>

namespace kestrin {

namespace {

// Renders the views of a sampled fit into picture files, using chart widgets that are filled and
// sized but not shown. It loads the chains from the fit's folder and draws traces, histograms,
// pairs and R-hat from them, then the predictive bands from a file of their own if it exists. A
// fit that cannot be drawn at all throws, while a view that merely has no data yet leaves a note
// beside the list of written files.
constexpr int kWidth = 1000;
constexpr int kHeight = 650;

} // namespace

PlotFiles writeDreamPlots(const FitFolder& folder, const std::string& outFolder, ChartPictureType type)
{
    std::error_code error;
    // With the error code a failing check does not throw by itself; it counts as a file that is
    // not there.
    if (!std::filesystem::exists(folder.searchFile(), error))
        throw std::runtime_error(folder.path() + ": no generation of the chains is done yet; run it first.");
    const FitGenerations generations(folder, {});
    // The sampler is used by reference from inside generations, which therefore has to live until
    // the last chart is drawn.
    const auto* search = dynamic_cast<const DreamSearch*>(&generations.search());
    if (!search)
        throw std::runtime_error(folder.path() + " is not a fit sampled by DREAM(ZS).");
    const DreamZs& dream = search->sampler();
    PlotFiles files;
    std::filesystem::create_directories(outFolder);

    DreamTraceChart traces;
    traces.showChains(dream);
    // The height depends on the number of panels, so the chart is filled before it is resized.
    traces.resize(kWidth, std::max(kHeight, traces.neededHeight()));
    files.written.push_back(writePlotPicture(traces, outFolder, "traces", type));

    DreamHistogramChart histograms;
    histograms.showChains(dream);
    // Empty histograms mean that there are no draws after the burn-in, which the pairs need as
    // well, so both are skipped with one note.
    if (histograms.histograms().empty()) {
        files.notes.push_back("No histograms or pairs drawn: there are no draws after the burn-in yet.");
    } else {
        histograms.resize(kWidth, std::max(kHeight, histograms.neededHeight()));
        files.written.push_back(writePlotPicture(histograms, outFolder, "histograms", type));
        DreamPairChart pairs;
        pairs.showChains(dream);
        // Three panels fit in one row, for which 390 pixels are enough; more need a second row and
        // the full 650.
        pairs.resize(kWidth, pairs.panelCount() > 3 ? kHeight : kHeight * 3 / 5);
        // A fit of one factor has no pairs, and its picture is left out without a note.
        if (!pairs.pairs().empty())
            files.written.push_back(writePlotPicture(pairs, outFolder, "pairs", type));
    }

    // The names follow the order of the priors, by which the charts above index the factors too.
    std::vector<std::string> names;
    for (const FactorPrior& prior : dream.priors())
        names.push_back(prior.name);
    RhatChart rhat;
    rhat.showHistory(rhatOverGenerations(dream), names);
    rhat.resize(kWidth, kHeight);
    files.written.push_back(writePlotPicture(rhat, outFolder, "rhat", type));

    const std::string predictiveFile = folder.file("posterior-predictive.nc");
    // The bands come from a separate step, so their absence ends the work normally with the
    // pictures made so far.
    if (!std::filesystem::exists(predictiveFile, error)) {
        files.notes.push_back("No predictive bands drawn: run analyse to draw the predictive bands.");
        return files;
    }
    const PredictiveBands bands = readPredictiveBands(predictiveFile);
    for (std::size_t s = 0; s < bands.series.size(); ++s) {
        // A new chart for each series starts without anything left from the one before.
        PredictiveBandsChart chart;
        chart.showSeries(bands, s);
        chart.resize(kWidth, kHeight);
        const PredictiveSeries& series = bands.series[s];
        files.written.push_back(writePlotPicture(
            chart, outFolder, "predictive-" + fileNamePart(series.treatment) + "-" + fileNamePart(series.state), type));
    }
    return files;
}

} // namespace kestrin
