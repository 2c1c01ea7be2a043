// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line runner's arguments: parsing, checking and applying them to the model's settings.
#include "programs/CommandLine.h"

#include "engine/RunOptionEntry.h"
#include "files/FieldFormats.h"
#include "files/FileText.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

namespace kestrin {

namespace {

// Times and periods are counted in steps of 32-bit counters.
constexpr double kLargestWholeNumber = 2147483647.0;

// Builds on parseNumber and returns a double that holds a whole number from -2147483647 to
// 2147483647. Negative values pass, so a start time may lie below 0; a caller that needs a lower
// limit adds its own, as parsePeriod does.
double parseWholeNumber(const std::string& option, const std::string& text)
{
    const double value = parseNumber(option, text);
    // Size is tested before the fraction, so a value of 3e9 is reported as out of range although
    // it is whole. A NaN would pass this comparison and be stopped by the next one, since it is
    // unequal even to itself.
    if (std::fabs(value) > kLargestWholeNumber)
        throw UsageError(option + ": \"" + text + "\" is out of range: a whole number from -2147483647 to 2147483647 is needed.");
    if (value != std::trunc(value))
        throw UsageError(option + ": \"" + text + "\" is not a whole number.");
    return value;
}

// A period of a special run: a whole number of time units, at least 1.
int parsePeriod(const std::string& option, const std::string& text)
{
    const double value = parseWholeNumber(option, text);
    if (value < 1)
        throw UsageError(option + ": \"" + text + "\" is less than 1: a period is at least 1 time unit.");
    // parseWholeNumber has already kept the value within 2147483647, so the cast to a 32-bit int
    // loses nothing.
    return static_cast<int>(value);
}

std::string numberText(double value)
{
    // Copied into a string before the temporary G15 ends with this statement; a returned view
    // could point into storage that is gone.
    return std::string(G15(value).view());
}

// What is wrong with a value, after the words that name it: "is less than ...".
std::string problemText(const OptionCorrection& correction)
{
    // What the limit stands for depends on the problem: the integrator time step, the run length
    // or the stop time.
    const std::string limit = numberText(correction.limit);
    switch (correction.problem) {
    case OptionProblem::StepTooSmall:
        return "is less than the integrator time step, " + limit + ".";
    case OptionProblem::StepTooLarge:
        return "is greater than the run length, " + limit + ".";
    case OptionProblem::StepNotMultiple:
        return "is not a multiple of the integrator time step, " + limit + ".";
    // Leaves the switch for the return below it, which holds this case's wording and gives the
    // function a result on every path.
    case OptionProblem::OffsetAfterStop:
        break;
    }
    return "is after the stop time, " + limit + ".";
}

// A value the user gave that the options dialog would have corrected is refused instead.
void refuseCorrected(const std::optional<OptionCorrection>& correction, const std::string& option,
                     const std::string& subject)
{
    // An empty correction means the value was accepted as given. Otherwise the parts join into one
    // sentence: 1.5 given, StepNotMultiple and a limit of 1 read "--output-step 1.5: the output
    // time step is not a multiple of the integrator time step, 1."
    if (correction)
        throw UsageError(option + " " + numberText(correction->given) + ": " + subject + " " + problemText(*correction));
}

} // namespace

// Plain text, tied to nothing else: a change to the option tables in parseCommandLine, to the
// default options or to the exit statuses has to be repeated here by hand.
std::string usageText()
{
    return "Usage: ostrel-cli --params FILE --drivers FILE --output FILE --start S --stop E\n"
           "                  [--time-step DT] [--discrete-step DT] [--output-step DT] [--output-offset T]\n"
           "                  [--end-of-run-only] [--append] [--repeat-drivers N] [--reset-states N]\n"
           "                  [--hold-states] [--steady-state PERCENT --steady-period N] [--quiet]\n"
           "\n"
           "Runs the Kestrin Tovara model once, from the parameter file's initial states, and writes\n"
           "the output file exactly as the Run command of Ostrel does.\n"
           "\n"
           "  --params FILE          parameter file (parameters, initial states and their flags)\n"
           "  --drivers FILE         driver file\n"
           "  --output FILE          output file (replaced, or appended to with --append)\n"
           "  --start S, --stop E    start and stop time, whole numbers, E greater than S\n"
           "  --time-step DT         integrator time step (default 1)\n"
           "  --discrete-step DT     discrete time step (default 1)\n"
           "  --output-step DT       output interval (default 1; the time step when 1 is not a\n"
           "                         multiple of it, as the options dialog corrects it)\n"
           "  --output-offset T      first output time, a whole number (default 0: a line for time 0 first)\n"
           "  --end-of-run-only      write output only from the stop time on\n"
           "  --append               append this run's lines to the existing output file\n"
           "  --repeat-drivers N     repeat the drivers every N time units\n"
           "  --reset-states N       reset the states flagged for reset every N time units\n"
           "  --hold-states          hold the states flagged for holding constant\n"
           "  --steady-state PERCENT --steady-period N\n"
           "                         stop when no state changed more than PERCENT % in N time units\n"
           "  --quiet                no progress bar and no summary\n"
           "  --help, --version\n"
           "\n"
           "Exit status:\n"
           "  0    the run ended at its stop time or at steady state\n"
           "  1    the run failed: its error and the time it stopped at are printed\n"
           "  2    the command line or an input file was refused: nothing was written\n"
           "  130  the run was interrupted with Ctrl-C\n"
           "  143  the run was stopped by SIGTERM\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    // A start or stop of 0 is a valid time and also the field's initial value, so separate flags
    // record whether the option was given.
    bool haveStart = false;
    bool haveStop = false;
    // Each setter receives the option's name and its text; the name goes into the error message
    // when the text is refused. The setters write into the local line through references, so they
    // must not be kept beyond this call.
    const std::map<std::string, OptionSetter> valued{
        {"--params", [&](auto&, auto& v) { line.paramFile = v; }},
        {"--drivers", [&](auto&, auto& v) { line.driverFile = v; }},
        {"--output", [&](auto&, auto& v) { line.outputFile = v; }},
        {"--start", [&](auto& o, auto& v) { line.start = parseWholeNumber(o, v); haveStart = true; }},
        {"--stop", [&](auto& o, auto& v) { line.stop = parseWholeNumber(o, v); haveStop = true; }},
        {"--time-step", [&](auto& o, auto& v) { line.timeStep = parseNumber(o, v); }},
        {"--discrete-step", [&](auto& o, auto& v) { line.discreteStep = parseNumber(o, v); }},
        {"--output-step", [&](auto& o, auto& v) { line.outputStep = parseNumber(o, v); }},
        {"--output-offset", [&](auto& o, auto& v) { line.outputOffset = parseWholeNumber(o, v); }},
        {"--repeat-drivers", [&](auto& o, auto& v) { line.repeatDrivers = parsePeriod(o, v); }},
        {"--reset-states", [&](auto& o, auto& v) { line.resetStates = parsePeriod(o, v); }},
        {"--steady-state", [&](auto& o, auto& v) {
             const double percent = parseNumber(o, v);
             // Refused here because applyCommandLine turns the percentage straight into the
             // steady-state criterion without another check.
             if (percent <= 0)
                 throw UsageError(o + ": \"" + v + "\" is not greater than 0: the criterion is a percentage above 0.");
             line.steadyStatePercent = percent;
         }},
        {"--steady-period", [&](auto& o, auto& v) { line.steadyPeriod = parsePeriod(o, v); }},
    };
    const std::map<std::string, bool*> flags{
        {"--end-of-run-only", &line.endOfRunOnly}, {"--append", &line.append},  {"--hold-states", &line.holdStates},
        {"--quiet", &line.quiet},                  {"--help", &line.help},      {"--version", &line.version},
    };

    readArguments(arguments, flags, valued);
    // Leaves before the checks for required options, so that --help or --version works alone. The
    // file names and times may then be unset, and the caller has to look at these two flags before
    // using anything else.
    if (line.help || line.version)
        return line;

    if (line.paramFile.empty() || line.driverFile.empty() || line.outputFile.empty())
        throw UsageError("--params, --drivers and --output are required.");
    if (!haveStart || !haveStop)
        throw UsageError("--start and --stop are required.");
    if (line.stop <= line.start)
        throw UsageError("The stop time must be greater than the start time.");
    // Each is useless alone: the percentage says how little the states may change, the period over
    // how many time units. Comparing the two has_value results refuses exactly the cases where one
    // is given without the other.
    if (line.steadyStatePercent.has_value() != line.steadyPeriod.has_value())
        throw UsageError("--steady-state and --steady-period go together.");
    return line;
}

// The checks run in a fixed order and the first problem found is the one returned, as a full
// sentence starting with the file's name.
std::optional<std::string> refusedFile(const CommandLine& line)
{
    namespace fs = std::filesystem;
    const std::pair<const std::string*, const char*> inputs[] = {{&line.paramFile, "parameter file"},
                                                                 {&line.driverFile, "driver file"}};
    for (const auto& [name, role] : inputs) {
        // A null result means there is nothing to object to; otherwise it is the word for what the
        // name refers to, and it goes into the sentence.
        if (const char* kind = notAPlainFile(*name))
            return *name + ": the " + role + " is " + kind + ", not a file.";
    }
    if (!fs::exists(line.driverFile))
        return line.driverFile + ": Cannot read driver file. File does not exist.";
    const fs::path folder = fs::path(line.outputFile).parent_path();
    // A bare name such as "run.out" has an empty parent path and means the current folder. Without
    // the test for empty it would be refused, because an empty path is not a directory.
    if (!folder.empty() && !fs::is_directory(folder))
        return line.outputFile + ": the output file's folder, " + folder.string() + ", does not exist.";
    // Only appending needs an existing file; a plain run creates or replaces it.
    if (line.append && !fs::exists(line.outputFile))
        return line.outputFile + ": cannot append: the output file does not exist.";
    return std::nullopt;
}

// Sets the file names and times first, since the entry checks work against the start and stop
// time, then builds the options in a local copy. CurrentOptions is assigned only at the end, so a
// refused value leaves it as it was, while the names and times are already changed.
std::vector<std::string> applyCommandLine(const CommandLine& line)
{
    ParamFileName = line.paramFile;
    DriverFileName = line.driverFile;
    OutputFileName = line.outputFile;
    StartTime = line.start;
    StopTime = line.stop;

    // The values are entered in the order of the dialog's pages' boxes, with the dialog's checks:
    // a default that a new time step no longer fits is corrected as the dialog corrects it, and
    // said; a value the user gave that does not fit is refused.
    std::vector<std::string> corrections;
    // Starting from the defaults rather than from CurrentOptions keeps settings of an earlier run
    // out of this one. A given output step goes in before the entry is made, so the new time step
    // is weighed against it and not against the default.
    TRunOptions options = DefaultOptions;
    if (line.outputStep)
        options.OutputTimeStep = *line.outputStep;
    RunOptionEntry entry(options, StartTime, StopTime);
    // The integrator time step comes first because the other two steps are checked against it:
    // they may not be smaller than it and must be multiples of it.
    if (line.timeStep) {
        std::optional<OptionCorrection> correction;
        try {
            correction = entry.enterIntegratorTimeStep(*line.timeStep);
        } catch (const EStepError&) {
            throw UsageError("--time-step " + numberText(*line.timeStep)
                             + ": the integrator time step must be greater than 0.");
        }
        // A correction to a given output step is not reported here: the value is entered again
        // below and refused if it does not fit. With a time step of 0.4 and the default of 1
        // corrected to 0.4, the sentence reads "Output time step changed to 0.4: the default, 1,
        // is not a multiple of the integrator time step, 0.4."
        if (correction && !line.outputStep)
            corrections.push_back("Output time step changed to " + numberText(correction->corrected) + ": the default, "
                                  + numberText(correction->given) + ", " + problemText(*correction));
    }
    if (line.outputStep)
        refuseCorrected(entry.enterOutputTimeStep(*line.outputStep), "--output-step", "the output time step");
    if (line.discreteStep)
        refuseCorrected(entry.enterDiscreteTimeStep(*line.discreteStep), "--discrete-step", "the discrete time step");
    if (line.outputOffset)
        refuseCorrected(entry.enterOutputOffset(*line.outputOffset), "--output-offset", "the first output time");
    // Only a time step given with the default discrete step gets here: a discrete step given
    // that does not fit has been refused above.
    if (std::optional<std::string> mismatch = entry.stepsMismatch()) {
        // Fits the sentence in after a colon by overwriting its first character with a small t and
        // dropping its last one. Both operations need a text that is not empty.
        mismatch->front() = 't';
        mismatch->pop_back();
        throw UsageError("--time-step " + numberText(options.IntegratorTimeStep) + ": " + *mismatch);
    }
    options.OutputEndOfRunOnly = line.endOfRunOnly;
    options.AppendOutput = line.append;
    // For each special run the option's presence sets the switch and its value the period; when it
    // is absent the period is 0 and the switch is off.
    options.RepeatDrivers = line.repeatDrivers.has_value();
    options.RepeatDriverTime = line.repeatDrivers.value_or(0);
    options.ResetStates = line.resetStates.has_value();
    options.ResetStateTime = line.resetStates.value_or(0);
    options.HoldStatesConstant = line.holdStates;
    options.RunToSteadyState = line.steadyStatePercent.has_value();
    // The option is a percentage and the setting a fraction: 5 becomes 0.05.
    options.SteadyStateCriterion = line.steadyStatePercent.value_or(0) / 100;
    options.SteadyStateTime = line.steadyPeriod.value_or(0);
    // Derived from the four special-run switches, so it has to follow them. Appending and
    // end-of-run output do not count as special.
    options.NormalRun = !(options.RepeatDrivers || options.ResetStates || options.HoldStatesConstant
                          || options.RunToSteadyState);
    CurrentOptions = options;
    return corrections;
}

} // namespace kestrin
