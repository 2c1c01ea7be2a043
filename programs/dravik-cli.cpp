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
// calibrated parameters' values, which it keeps from the last pass; and what the calibration
// came to, for the end.
class PassPrinter final : public CalibrationObserver {
public:
    PassPrinter(TerminalFeedback& bar, CalibrationSummary& summary) : mBar(bar), mSummary(summary) {}
    void runStarting(double initialTime, double finalTime) override { mSummary.runStarting(initialTime, finalTime); }
    void passEnded(const PassSummary& pass) override
    {
        mSummary.passEnded(pass);
        mLastPassValues.assign(pass.parameters.begin(), pass.parameters.end());
        mBar.breakLine();
        std::cout << "Pass " << pass.pass << ": largest change " << formatGeneral(pass.maxChange * 100, 6).view()
                  << " %";
        for (const ParameterValue& parameter : pass.parameters)
            std::cout << "  " << ParamArray[parameter.paramIndex].symbol << " = " << G15(parameter.value).view();
        std::cout << std::endl;
    }

    // The calibrated parameters' values at the end of the last complete pass.
    const std::vector<ParameterValue>& lastPassValues() const { return mLastPassValues; }

private:
    TerminalFeedback& mBar;
    CalibrationSummary& mSummary;
    std::vector<ParameterValue> mLastPassValues;
};

// Writes the parameters reached, with the batch's initial states. A calibration interrupted in
// the middle of a pass has moved some parameters in that pass and not others: the values of
// the last complete pass are written instead, or, before the first pass is complete, the values
// at the interruption. Returns what the file holds, for the message.
std::string saveParameters(const std::string& fileName, const CalibrationRun& run, const CalibrationResult& result,
                           const PassPrinter& printer)
{
    paramarray parameters = ParamArray;
    std::string holds = "the parameters reached";
    if (result.cancelled && result.passes > 0) {
        for (const ParameterValue& parameter : printer.lastPassValues())
            parameters[parameter.paramIndex].value = parameter.value;
        holds = "the parameters reached at the end of pass " + std::to_string(result.passes)
                + ", the last complete pass";
    } else if (result.cancelled) {
        holds = "the parameters at the interruption, in the middle of pass 1";
    }
    WriteParamFile(fileName, ModelDef.numparam, parameters, run.totalResidual(), run.startStates(), ModelDef.numstate);
    return holds;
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
    if (set.CalSetCount == 0) {
        std::cerr << line.calSetFile << ": no entry of the calibration set is complete (alpha and beta not 0)\n";
        return kExitRefused;
    }

    // Said even when quiet: it tells what the calibration starts from.
    try {
        if (const std::string notice = differentParamFilesNotice(batchParamFiles(line.batchFile)); !notice.empty())
            std::cerr << notice << '\n';
    } catch (const std::exception&) {
        // The run reports a batch file it cannot read.
    }
    if (const std::string notice = uncomparedMeasurementsNotice(line.measuredFile); !notice.empty())
        std::cerr << notice << '\n';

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
            saved = saveParameters(line.saveParamsFile, run, result, printer);
    } catch (const EFileConflict& error) {
        std::cerr << error.what() << '\n';
        return kExitRefused;
    } catch (const std::exception& error) {
        feedback.breakLine();
        std::cerr << error.what() << '\n';
        return run.inputsAccepted() ? kExitCalibrationFailed : kExitRefused;
    }
    std::vector<std::string> written = run.filesWritten();
    if (!line.saveParamsFile.empty())
        written.push_back(line.saveParamsFile);
    if (result.cancelled) {
        if (!line.quiet)
            std::cerr << summary.text(CalibrationSummary::Ending::Cancelled, written) << '\n';
        std::cerr << "Calibration interrupted by " << interruptName(interruptSignal())
                  << "; the log and the output files hold what was done so far.\n";
        if (!saved.empty())
            std::cerr << line.saveParamsFile << " holds " << saved << ".\n";
        return interruptedExitStatus(interruptSignal());
    }
    // The loop ended by --max-passes while parameters still moved as much as the criterion:
    // said in a line of its own when quiet, so that it is not taken for a calibration that converged.
    if (CalibrationSummary::endingOf(line.options(), result) == CalibrationSummary::Ending::CriterionNotMet) {
        if (line.quiet) {
            std::cerr << summary.criterionNotMetText() << "; the log is " << line.logFile << '\n';
        } else {
            std::cerr << summary.text(CalibrationSummary::Ending::CriterionNotMet, written) << '\n';
            std::cerr << everyMeasurementFitText(line.batchFile, line.measuredFile, run.startStates());
        }
        return kExitCriterionNotMet;
    }
    if (!line.quiet) {
        std::cerr << summary.text(CalibrationSummary::Ending::Done, written) << '\n';
        std::cerr << everyMeasurementFitText(line.batchFile, line.measuredFile, run.startStates());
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
