// ostrel-ensemble plot, drawn off screen with the windows' charts.
#include "programs/EnsemblePlotCommand.h"

#include "engine/ModelStartUp.h"
#include "programs/EnsembleCommandLine.h"
#include "ui/ensemble/EnsemblePlotFiles.h"

#include <QApplication>

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace kestrin {

int plotEnsembleCommand(const std::vector<std::string>& arguments)
{
    const EnsemblePlotLine line = parsePlotLine(arguments);
    EnsembleFolder folder(line.folder);
    if (!std::filesystem::exists(folder.setupFile()))
        throw std::runtime_error(line.folder + ": not an ensemble folder (no ensemble.txt); make one with ostrel-ensemble create.");
    folder.load();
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
