// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble-plot: the ensemble and fit windows' charts drawn into files, without a display. It is a
// program of its own, which `ostrel-ensemble plot` hands over to, so that ostrel-ensemble itself
// needs no Qt on the nodes of a cluster.
#include "programs/EnsemblePlotCommand.h"
#include "programs/ProgramInformation.h"
#include "programs/UsageError.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string usage =
        "Usage: ostrel-ensemble-plot DIR [--out FOLDER] [--format png|svg|pdf]\n"
        "\n"
        "Draws the charts of the ensemble in DIR into files without a display: the indices of\n"
        "each measure and the bands of each series (of a fit: its objective and its measured\n"
        "states over time at the best values; of a DREAM fit also traces, histograms, pairs,\n"
        "rhat and predictive-TREATMENT-STATE), into FOLDER (DIR/plots by default), and\n"
        "prints their names. \"ostrel-ensemble plot\" runs this program, which is installed\n"
        "with the windows because it draws with their charts.\n"
        "\n"
        "  --out FOLDER           the folder the pictures are written to\n"
        "  --format FORMAT        png (the default), svg or pdf\n"
        "  --help                 show this help\n"
        "  --version              show the version of the program and of the model\n";
    if (const auto answered = kestrin::answerInformationOption(argc, argv, "ostrel-ensemble-plot", usage))
        return *answered;
    try {
        return kestrin::plotEnsembleCommand(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const kestrin::UsageError& error) {
        std::cerr << error.what() << "\nTry ostrel-ensemble --help.\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
    }
    return 2;
}
