// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble plot, drawn off screen with the windows' charts.
#include "programs/EnsemblePlotCommand.h"

#include "engine/ModelStartUp.h"
#include "ensemble/FitFolder.h"
#include "ensemble/MembersToRun.h"
#include "programs/EnsembleCommandLine.h"
#include "ui/ensemble/DreamPlotFiles.h"
#include "ui/ensemble/EnsemblePlotFiles.h"
#include "ui/ensemble/FitPlotFiles.h"

#include <QApplication>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace kestrin {

namespace {

// A fit's objective and measured states over time and, for a sampled fit with a generation
// done, its chains' views; the model must be started.
PlotFiles writeFitAndChainPlots(const std::string& path, const std::string& outFolder, ChartPictureType type)
{
    FitFolder folder(path);
    folder.load();
    PlotFiles files = writeFitPlots(folder, outFolder, type);
    if (folder.setup().method != "dream")
        return files;
    std::error_code error;
    if (!std::filesystem::exists(folder.searchFile(), error)) {
        files.notes.push_back("No views of the chains drawn: no generation of the chains is done yet.");
        return files;
    }
    const PlotFiles chains = writeDreamPlots(folder, outFolder, type);
    files.written.insert(files.written.end(), chains.written.begin(), chains.written.end());
    files.notes.insert(files.notes.end(), chains.notes.begin(), chains.notes.end());
    return files;
}

} // namespace

int plotEnsembleCommand(const std::vector<std::string>& arguments)
{
    const EnsemblePlotLine line = parsePlotLine(arguments);
    const bool fit = FitFolder::holdsFit(line.folder);
    // No display is needed, nor looked for: a cluster node has none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "ostrel-ensemble";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    startModel(); // the names and units of the axes
    const ChartPictureType type = *chartPictureTypeOf(QString::fromStdString("." + line.format));
    const PlotFiles files = fit ? writeFitAndChainPlots(line.folder, line.outFolder, type)
                                : writeEnsemblePlots(loadEnsembleFolder(line.folder), line.outFolder, type);
    for (const std::string& note : files.notes)
        std::cerr << note << '\n';
    for (const std::string& file : files.written)
        std::cout << file << '\n';
    return 0;
}

} // namespace kestrin
