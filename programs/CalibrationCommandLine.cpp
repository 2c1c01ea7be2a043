// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line calibrator's arguments.
#include "programs/CalibrationCommandLine.h"

#include "calibrator/LoopLimits.h"

#include <map>

namespace kestrin {

namespace {

// The loop's limits are checked as the loop options dialog checks them.
double parsePercent(const std::string& option, const std::string& text)
{
    // ELoopLimit is turned into UsageError with the option in front, so a bad limit reaches the
    // caller as the same exception type as any other bad argument.
    try {
        return stopCriterionPercentFromText(text);
    } catch (const ELoopLimit& error) {
        throw UsageError(option + ": " + error.what());
    }
}

int parseCount(const std::string& option, const std::string& text)
{
    try {
        return maxPassesFromText(text);
    } catch (const ELoopLimit& error) {
        throw UsageError(option + ": " + error.what());
    }
}

} // namespace

// Translates the parsed arguments into the run's options. It checks nothing itself and relies on
// parseCalibrationCommandLine having refused contradictory combinations.
CalibrationOptions CalibrationCommandLine::options() const
{
    CalibrationOptions result;
    result.briefOutput = !fullOutput;
    result.loopContinuously = loop;
    // The criterion is given in percent but handed on as a fraction: 5 becomes 0.05. Without
    // --loop, the default of CalibrationOptions stays in place.
    if (loop)
        result.stopCriterion = stopCriterionPercent / 100;
    result.maxPasses = maxPasses;
    return result;
}

// After a successful parse without --help or --version none of these names is empty, because all
// three are required there.
std::vector<std::string> CalibrationCommandLine::inputFiles() const
{
    return {batchFile, measuredFile, calSetFile};
}

std::vector<std::string> CalibrationCommandLine::outputFiles() const
{
    std::vector<std::string> files{logFile};
    // Saving the parameters is optional, so an empty name is left out rather than passed on as a
    // file whose folder must exist.
    if (!saveParamsFile.empty())
        files.push_back(saveParamsFile);
    return files;
}

// The text is kept by hand: an option added to or renamed in the tables of
// parseCalibrationCommandLine must be changed here too.
std::string calibrationUsageText()
{
    return "Usage: dravik-cli --batch FILE --measured FILE --calset FILE --log FILE\n"
           "                  [--full-output] [--loop --stop-criterion PERCENT] [--max-passes N]\n"
           "                  [--save-params FILE] [--quiet]\n"
           "\n"
           "Calibrates parameters of the Kestrin Tovara model against measured data, exactly as the\n"
           "Run command of Dravik does, and prints after each pass the largest relative change of a\n"
           "parameter and the calibrated parameters' values.\n"
           "\n"
           "  --batch FILE            batch file: one treatment per line; the run's working parameter\n"
           "                          file (tempparfile.par) and temporary outputs go beside it\n"
           "  --measured FILE         measured data: treatment, day, state symbol and value, ...\n"
           "  --calset FILE           calibration set: treatment, state, parameter, alpha, beta\n"
           "  --log FILE              calibration log, replaced: one line per parameter update\n"
           "  --full-output           treatments' output files keep every year (default: the last)\n"
           "  --loop --stop-criterion PERCENT\n"
           "                          repeat passes until no parameter changed by PERCENT % or more\n"
           "                          in its last update of a pass\n"
           "  --max-passes N          end the loop after N passes\n"
           "  --save-params FILE      write the parameters reached, with the batch's initial states, to\n"
           "                          a parameter file (also after Ctrl-C)\n"
           "  --quiet                 no progress bar and no summary\n"
           "  --help, --version\n"
           "\n"
           "Exit status:\n"
           "  0    the calibration ended\n"
           "  1    the calibration failed: its message is printed\n"
           "  2    the command line or an input file was refused: nothing was written\n"
           "  3    --max-passes ended the loop before the stop criterion was met\n"
           "  130  the calibration was interrupted with Ctrl-C\n"
           "  143  the calibration was stopped by SIGTERM\n";
}

// Fills a default-constructed result through two lookup tables whose entries write straight into
// it, then checks the rules that involve more than one option. Those checks have to follow
// readArguments, since options may come in any order.
CalibrationCommandLine parseCalibrationCommandLine(const std::vector<std::string>& arguments)
{
    CalibrationCommandLine line;
    // Records that the option was given, because a percentage of 0 is also the default and cannot
    // show whether it was.
    bool haveCriterion = false;
    // The setters capture the local variables by reference and the flags below point into the same
    // object, so neither table may outlive this call.
    const std::map<std::string, OptionSetter> valued{
        {"--batch", [&](auto&, auto& v) { line.batchFile = v; }},
        {"--measured", [&](auto&, auto& v) { line.measuredFile = v; }},
        {"--calset", [&](auto&, auto& v) { line.calSetFile = v; }},
        {"--log", [&](auto&, auto& v) { line.logFile = v; }},
        {"--save-params", [&](auto&, auto& v) { line.saveParamsFile = v; }},
        {"--stop-criterion", [&](auto& o, auto& v) { line.stopCriterionPercent = parsePercent(o, v); haveCriterion = true; }},
        {"--max-passes", [&](auto& o, auto& v) { line.maxPasses = parseCount(o, v); }},
    };
    const std::map<std::string, bool*> flags{
        {"--full-output", &line.fullOutput}, {"--loop", &line.loop}, {"--quiet", &line.quiet},
        {"--help", &line.help},              {"--version", &line.version},
    };
    readArguments(arguments, flags, valued);
    // Returning before the checks lets --help work without the required files. Callers must
    // therefore look at help and version before using the file names, which may be empty. An
    // unknown argument beside --help is still refused, as readArguments has already run.
    if (line.help || line.version)
        return line;
    // A missing option is recognised by its empty name, so an option given an empty value is
    // refused in the same way.
    if (line.batchFile.empty() || line.measuredFile.empty() || line.calSetFile.empty() || line.logFile.empty())
        throw UsageError("--batch, --measured, --calset and --log are required.");
    // The two flags differ when either option comes without the other, so one test covers both
    // mistakes.
    if (line.loop != haveCriterion)
        throw UsageError("--loop and --stop-criterion go together.");
    if (line.maxPasses != 0 && !line.loop)
        throw UsageError("--max-passes ends a loop: it needs --loop.");
    return line;
}

} // namespace kestrin
