// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble plot, drawn off screen with the windows' charts.
#include "programs/EnsemblePlotCommand.h"

#include "engine/ModelStartUp.h"
#include "ensemble/FitFolder.h"
#include "ensemble/MembersToRun.h"
#include "programs/EnsembleCommandLine.h"
#include "ui/ensemble/EnsemblePlotFiles.h"
#include "ui/ensemble/FitPlotFiles.h"

#include <QApplication>

#include <iostream>

namespace kestrin {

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
    PlotFiles files;
    if (fit) {
        FitFolder folder(line.folder);
        folder.load();
        files = writeFitPlots(folder, line.outFolder, type);
    } else {
        files = writeEnsemblePlots(loadEnsembleFolder(line.folder), line.outFolder, type);
    }
    for (const std::string& note : files.notes)
        std::cerr << note << '\n';
    for (const std::string& file : files.written)
        std::cout << file << '\n';
    return 0;
}

} // namespace kestrin
