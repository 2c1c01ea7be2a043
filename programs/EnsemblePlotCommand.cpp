// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble plot, drawn off screen with the windows' charts.
#include "programs/EnsemblePlotCommand.h"

#include "engine/ModelStartUp.h"
#include "ensemble/MembersToRun.h"
#include "programs/EnsembleCommandLine.h"
#include "ui/ensemble/EnsemblePlotFiles.h"

#include <QApplication>

#include <iostream>

namespace kestrin {

int plotEnsembleCommand(const std::vector<std::string>& arguments)
{
    const EnsemblePlotLine line = parsePlotLine(arguments);
    const EnsembleFolder folder = loadEnsembleFolder(line.folder);
    // No display is needed, nor looked for: a cluster node has none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "ostrel-ensemble";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    startModel(); // the names and units of the axes
    const PlotFiles files = writeEnsemblePlots(folder, line.outFolder, *chartPictureTypeOf(QString::fromStdString("." + line.format)));
    for (const std::string& note : files.notes)
        std::cerr << note << '\n';
    for (const std::string& file : files.written)
        std::cout << file << '\n';
    return 0;
}

} // namespace kestrin
