// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble plot, drawn off screen with the windows' charts.
#include "programs/EnsemblePlotCommand.h"

#include "engine/ModelStartUp.h"
#include "ensemble/FitFolder.h"
#include "ensemble/MembersToRun.h"
#include "programs/EnsembleCommandLine.h"
#include "programs/UsageError.h"
#include "ui/ensemble/DreamPlotFiles.h"
#include "ui/ensemble/EnsemblePlotFiles.h"

#include <QApplication>

#include <iostream>
#include <optional>

namespace kestrin {

namespace {

// A sampled fit's views; the model must be started.
PlotFiles writeFitPlots(const EnsemblePlotLine& line, ChartPictureType type)
{
    FitFolder folder(line.folder);
    folder.load();
    if (folder.setup().method != "dream")
        throw UsageError(line.folder + " is a fit by " + folder.setup().method
                         + ": plot draws the charts of ensembles and of fits sampled by DREAM(ZS).");
    return writeDreamPlots(folder, line.outFolder, type);
}

} // namespace

int plotEnsembleCommand(const std::vector<std::string>& arguments)
{
    const EnsemblePlotLine line = parsePlotLine(arguments);
    const bool fit = FitFolder::holdsFit(line.folder);
    std::optional<EnsembleFolder> folder;
    if (!fit)
        folder = loadEnsembleFolder(line.folder);
    // No display is needed, nor looked for: a cluster node has none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "ostrel-ensemble";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    startModel(); // the names and units of the axes
    const ChartPictureType type = *chartPictureTypeOf(QString::fromStdString("." + line.format));
    const PlotFiles files = fit ? writeFitPlots(line, type) : writeEnsemblePlots(*folder, line.outFolder, type);
    for (const std::string& note : files.notes)
        std::cerr << note << '\n';
    for (const std::string& file : files.written)
        std::cout << file << '\n';
    return 0;
}

} // namespace kestrin
