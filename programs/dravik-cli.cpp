// SPDX-License-Identifier: GPL-3.0-or-later
// dravik-cli: a calibration run from files, as Dravik's Run command performs it.
#include "calibrator/BatchParamFiles.h"
#include "calibrator/CalibrationRun.h"
#include "calibrator/CalibrationSet.h"
#include "calibrator/CalibrationSummary.h"
#include "calibrator/EveryMeasurementFit.h"
#include "engine/ModelStartUp.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/stypes.h"
#include "programs/CalibrationCommandLine.h"
#include "programs/ProgramInformation.h"
#include "programs/TerminalFeedback.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kestrin;

constexpr int kExitCalibrationFailed = 1;
constexpr int kExitRefused = 2;
constexpr int kExitCriterionNotMet = 3;

// One line on standard output after each pass: its number, the stop test's figure and the
// calibrated parameters' values; and what the calibration came to, for the end.
class PassPrinter final : public CalibrationObserver {
public:
    PassPrinter(TerminalFeedback& bar, CalibrationSummary& summary) : mBar(bar), mSummary(summary) {}
    void runStarting(double initialTime, double finalTime) override { mSummary.runStarting(initialTime, finalTime); }
    void passEnded(const PassSummary& pass) override
    {
        mSummary.passEnded(pass);
        mBar.breakLine();
        std::cout << "Pass " << pass.pass << ": largest change " << formatGeneral(pass.maxChange * 100, 6).view()
                  << " %";
        // A parameter that several entries move is printed once.
        for (auto parameter = pass.parameters.begin(); parameter != pass.parameters.end(); ++parameter) {
            const auto first = std::find_if(pass.parameters.begin(), parameter, [&](const ParameterValue& p) {
                return p.paramIndex == parameter->paramIndex;
            });
            if (first == parameter)
                std::cout << "  " << ParamArray[parameter->paramIndex].symbol << " = " << G15(parameter->value).view();
        }
        std::cout << std::endl;
        // Said once, as soon as the passes show it, so that a loop that runs away is stopped early.
        if (!mSummary.convergenceWarning().empty() && !mWarned)
            std::cout << mSummary.convergenceWarning() << std::endl;
        mWarned = mWarned || !mSummary.convergenceWarning().empty();
    }

private:
    TerminalFeedback& mBar;
    CalibrationSummary& mSummary;
    bool mWarned = false;
};

// Writes the parameters reached, with the batch's initial states. An interrupted calibration
// has put them back as its last complete pass left them. Returns what the file holds, for the
// message.
std::string saveParameters(const std::string& fileName, const CalibrationRun& run, const CalibrationResult& result)
{
    WriteParamFile(fileName, ModelDef.numparam, ParamArray, run.totalResidual(), run.startStates(), ModelDef.numstate);
    if (!result.cancelled)
        return "the parameters reached";
    if (result.passes == 0)
        return "the parameters at the start: no pass was complete";
    return "the parameters reached at the end of pass " + std::to_string(result.passes) + ", the last complete pass";
}

// What a calibration broken off leaves: the summary with the passes, or, when quiet, only what
// its files hold, with the errors.
void reportBrokenOff(const CalibrationCommandLine& line, const CalibrationSummary& summary,
                     CalibrationSummary::Ending ending, const CalibrationRun& run, std::vector<std::string> written)
{
    if (!line.saveParamsFile.empty() && ending == CalibrationSummary::Ending::Cancelled)
        written.push_back(line.saveParamsFile);
    if (!line.quiet) {
        std::cout << summary.text(ending, written, run.brokenOffNotes()) << std::endl;
        return;
    }
    for (const std::string& note : run.brokenOffNotes())
        std::cerr << note << '\n';
}

// Refuses missing input files and output files in folders that do not exist, before anything
// is written.
bool filesUsable(const CalibrationCommandLine& line)
{
    namespace fs = std::filesystem;
    for (const std::string& name : line.inputFiles()) {
        try {
            std::fclose(openInputFile(name));
        } catch (const EFileError& error) {
            std::cerr << error.what() << '\n';
            return false;
        }
    }
    for (const std::string& name : line.outputFiles()) {
        const fs::path folder = fs::path(name).parent_path();
        if (!folder.empty() && !fs::is_directory(folder)) {
            std::cerr << name << ": the folder does not exist\n";
            return false;
        }
    }
    return true;
}

int calibrate(const CalibrationCommandLine& line)
{
    if (!filesUsable(line))
        return kExitRefused;
    startModel();
    CalibrationSet set;
    try {
        loadCalibrationSet(line.calSetFile, set);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return kExitRefused;
    }
    // A line held back by a gain of 0 is kept in the file, but the run does not use it: said
    // even when quiet, since the calibration moves fewer parameters than the file names.
    for (const std::string& unused : unusedCalSetLines(line.calSetFile, set))
        std::cout << line.calSetFile << ", " << unused << ", so the calibration does not use this line." << std::endl;
    if (set.CalSetCount == 0) {
        std::cerr << line.calSetFile << ": no entry of the calibration set is complete (alpha and beta not 0)\n";
        return kExitRefused;
    }

    // Said even when quiet: it tells what the calibration starts from.
    try {
        if (const std::string notice = differentParamFilesNotice(batchParamFiles(line.batchFile)); !notice.empty())
            std::cout << notice << std::endl;
    } catch (const std::exception&) {
        // The run reports a batch file it cannot read.
    }
    if (const std::string notice = uncomparedMeasurementsNotice(line.measuredFile); !notice.empty())
        std::cout << notice << std::endl;

    installInterruptHandler();
    TerminalFeedback feedback(!line.quiet && isatty(STDERR_FILENO));
    CalibrationSummary summary(set);
    summary.setStopCriterion(line.options().stopCriterion);
    PassPrinter printer(feedback, summary);
    CalibrationRun run;
    CalibrationResult result;
    std::string saved;
    try {
        const CalibrationFiles files{line.batchFile, line.measuredFile, line.logFile, line.calSetFile,
                                     line.saveParamsFile};
        result = run.run(files, line.options(), set, feedback, printer);
        feedback.breakLine();
        if (!line.saveParamsFile.empty())
            saved = saveParameters(line.saveParamsFile, run, result);
    } catch (const EFileConflict& error) {
        std::cerr << error.what() << '\n';
        return kExitRefused;
    } catch (const std::exception& error) {
        feedback.breakLine();
        std::cerr << error.what() << '\n';
        if (!run.inputsAccepted())
            return kExitRefused;
        if (summary.started())
            reportBrokenOff(line, summary, CalibrationSummary::Ending::Failed, run, run.filesWritten());
        return kExitCalibrationFailed;
    }
    std::vector<std::string> written = run.filesWritten();
    if (result.cancelled) {
        std::cerr << "Calibration interrupted by " << interruptName(interruptSignal()) << " in pass "
                  << result.passes + 1 << ".\n";
        reportBrokenOff(line, summary, CalibrationSummary::Ending::Cancelled, run, written);
        if (!saved.empty())
            std::cout << line.saveParamsFile << " holds " << saved << "." << std::endl;
        return interruptedExitStatus(interruptSignal());
    }
    if (!line.saveParamsFile.empty())
        written.push_back(line.saveParamsFile);
    // The loop ended by --max-passes while parameters still moved as much as the criterion:
    // said on standard error when quiet, so that it is not taken for a calibration that converged.
    if (CalibrationSummary::endingOf(line.options(), result) == CalibrationSummary::Ending::CriterionNotMet) {
        if (line.quiet) {
            std::cerr << summary.criterionNotMetText() << "; the log is " << line.logFile << '\n';
        } else {
            std::cout << summary.text(CalibrationSummary::Ending::CriterionNotMet, written) << '\n';
            std::cout << everyMeasurementFitText(line.batchFile, line.measuredFile, run.startStates()) << std::flush;
        }
        return kExitCriterionNotMet;
    }
    if (!line.quiet) {
        std::cout << summary.text(CalibrationSummary::Ending::Done, written) << '\n';
        std::cout << everyMeasurementFitText(line.batchFile, line.measuredFile, run.startStates()) << std::flush;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CalibrationCommandLine line;
    try {
        line = parseCalibrationCommandLine(arguments);
    } catch (const UsageError& error) {
        std::cerr << error.what() << "\nTry dravik-cli --help.\n";
        return kExitRefused;
    }
    if (line.help) {
        std::cout << calibrationUsageText();
        return 0;
    }
    if (line.version) {
        std::cout << versionText("dravik-cli");
        return 0;
    }
    return calibrate(line);
}
