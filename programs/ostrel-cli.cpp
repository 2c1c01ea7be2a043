// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli: one model run from files, as Ostrel's Run command performs it.
#include "engine/DriverCoverage.h"
#include "engine/ModelStartUp.h"
#include "engine/RunController.h"
#include "engine/RunFailureReport.h"
#include "files/DriverFile.h"
#include "files/FileError.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"
#include "programs/CommandLine.h"
#include "programs/ProgramInformation.h"
#include "programs/TerminalFeedback.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kestrin;

// Runs the model once from the files a command line names and turns the outcome into an exit
// status. main parses the line, answers help and version before the model is started, then applies
// the line and calls runFromFiles. The parameters and initial states reach the run through the
// global arrays ParamArray and StateArray, so they must be read before the controller starts.
// Refused input gives 2, a run that throws gives 1, and an interrupted run a status worked out
// from the signal.
constexpr int kExitRunFailed = 1;
constexpr int kExitRefused = 2;

int runFromFiles(const CommandLine& line)
{
    if (const auto refusal = refusedFile(line)) {
        std::cerr << *refusal << '\n';
        return kExitRefused;
    }
    double totalResidual = 0;
    try {
        RunController::checkFilesBeforeRun();
        ReadParamFile(line.paramFile, ModelDef.numparam, ParamArray, totalResidual, StateArray, ModelDef.numstate);
        refuseDriverFileWithoutRecords(line.driverFile);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return kExitRefused;
    }

    // Drivers that begin after the start or end before the stop time hold their first or last
    // values; say so before the run, not after.
    if (const auto span = driverSpan(line.driverFile)) {
        const std::string note = driverCoverageNote(*span, StartTime, StopTime, CurrentOptions);
        if (!note.empty())
            std::cerr << note << '\n';
    }

    installInterruptHandler();
    // Feedback needs a terminal: with standard error redirected to a file, isatty gives 0 and it
    // is off even without quiet.
    TerminalFeedback feedback(!line.quiet && isatty(STDERR_FILENO));
    RunController controller;
    RunSummary summary;
    try {
        summary = controller.run(feedback);
    } catch (const std::exception& error) {
        // Unless quiet, a newline first moves off the progress line.
        std::cerr << (line.quiet ? "" : "\n") << runFailureReport(error.what(), controller.stoppedAt()) << '\n';
        return kExitRunFailed;
    }
    // An interrupted run comes back as a normal return with cancelled set, not as an exception, so
    // it has to be told apart here, before the closing message.
    if (summary.cancelled) {
        std::cerr << "\nRun interrupted by " << interruptName(interruptSignal())
                  << "; the output file holds the lines written so far.\n";
        return interruptedExitStatus(interruptSignal());
    }
    if (!line.quiet) {
        std::cerr << summary.outputLines << " output lines written to " << line.outputFile;
        if (summary.steadyStateReached)
            std::cerr << " (steady state reached)";
        std::cerr << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line;
    try {
        line = parseCommandLine(arguments);
        if (line.help) {
            std::cout << usageText();
            return 0;
        }
        if (line.version) {
            std::cout << versionText("ostrel-cli");
            return 0;
        }
        startModel(); // the checks read the model's catalogue and counts
        for (const std::string& correction : applyCommandLine(line))
            std::cerr << correction << '\n';
    } catch (const UsageError& error) {
        std::cerr << error.what() << "\nTry ostrel-cli --help.\n";
        return kExitRefused;
    }
    return runFromFiles(line);
}
