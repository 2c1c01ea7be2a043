// parameter_sweep: runs the model many times with every parameter drawn at random within ±50%
// of a parameter file's values, and reports for each run whether it completed or which error
// stopped it, and when. A run must end in one or the other, and its output file must hold
// nothing but finite numbers; anything else makes the sweep fail.
#include "engine/RunController.h"
#include "files/FileError.h"
#include "files/OutputTable.h"
#include "files/ParamFile.h"
#include "model/FloatingPointFaults.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "engine/ModelStartUp.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestrin;

constexpr std::string_view kUsage =
    "usage: parameter_sweep --params FILE --drivers FILE --output FILE --seed N [--runs N] [--years N]\n"
    "Runs the model --runs times (1000) from day 1 for --years years (2) of 365 days, resetting the\n"
    "flagged states every 365 days, with every parameter of the file drawn within +-50% of its\n"
    "value. Run r of seed s draws the same values whatever the other runs; --output is rewritten\n"
    "by every run. Exit code 0 when every run completed or stopped with a model error and no\n"
    "output held anything but finite numbers, 1 otherwise, 2 for a wrong command line.\n";

constexpr double kDaysPerYear = 365;
constexpr double kSpread = 0.5;

struct SweepSettings {
    std::string paramFile;
    std::string driverFile;
    std::string outputFile;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    int runs = 1000;
    int years = 2;
};

template <class Number>
bool parseWhole(std::string_view text, Number& number)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool parseArguments(const std::vector<std::string_view>& arguments, SweepSettings& settings)
{
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        const std::string_view name = arguments[i];
        const std::string_view value = arguments[i + 1];
        bool valid = true;
        if (name == "--params")
            settings.paramFile = value;
        else if (name == "--drivers")
            settings.driverFile = value;
        else if (name == "--output")
            settings.outputFile = value;
        else if (name == "--seed")
            valid = settings.seedGiven = parseWhole(value, settings.seed);
        else if (name == "--runs")
            valid = parseWhole(value, settings.runs) && settings.runs > 0;
        else if (name == "--years")
            valid = parseWhole(value, settings.years) && settings.years > 0;
        else
            valid = false;
        if (!valid)
            return false;
    }
    return arguments.size() % 2 == 0 && settings.seedGiven && !settings.paramFile.empty()
           && !settings.driverFile.empty() && !settings.outputFile.empty();
}

// The message of an error on one line, its location lines joined with "; ".
std::string oneLine(std::string_view message)
{
    std::string line;
    for (const char c : message) {
        if (c == '\n')
            line += "; ";
        else
            line += c;
    }
    return line;
}

// The parameters of run `run`: each base value times a factor drawn from [0.5, 1.5).
void drawParameters(const paramarray& base, std::uint64_t seed, int run)
{
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                           static_cast<std::uint32_t>(run)};
    std::mt19937_64 generator(sequence);
    std::uniform_real_distribution<double> factor(1 - kSpread, 1 + kSpread);
    ParamArray = base;
    for (int i = 1; i <= ModelDef.numparam; ++i)
        ParamArray[i].value = base[i].value * factor(generator);
}

// Empty when the output file reads back whole; otherwise what is wrong with it. The reader
// refuses the INF and NAN that the writer puts for values that are not finite. A run that
// stops before its first line leaves the header alone, which is whole.
std::string faultOfOutput(const std::string& fileName)
{
    try {
        readOutputTable(fileName, outputColumnCount());
        return {};
    } catch (const EFileError& error) {
        return oneLine(error.what());
    }
}

// One run from the file's states; the outcome as reported, and whether it is acceptable.
struct RunOutcome {
    std::string stoppedBy; // empty when the run completed
    bool clean = true;
};

RunOutcome runOnce()
{
    SilentRunFeedback feedback;
    RunController controller;
    RunOutcome outcome;
    try {
        controller.run(feedback);
    } catch (const ERunTimeError& error) {
        outcome.stoppedBy = oneLine(error.what());
    } catch (const EFloatingPointFault& error) {
        outcome.stoppedBy = oneLine(error.what());
    } catch (const EFileError& error) {
        outcome.stoppedBy = oneLine(error.what());
    } catch (const std::exception& error) {
        outcome.stoppedBy = "unexpected error: " + oneLine(error.what());
        outcome.clean = false;
    }
    return outcome;
}

int sweep(const SweepSettings& settings)
{
    startModel();
    double residual = 0;
    ReadParamFile(settings.paramFile, ModelDef.numparam, ParamArray, residual, StateArray, ModelDef.numstate);
    const paramarray baseParams = ParamArray;
    const statearray baseStates = StateArray;

    int completed = 0;
    int failedSweep = 0;
    std::map<std::string, int> stops; // by message
    for (int run = 1; run <= settings.runs; ++run) {
        drawParameters(baseParams, settings.seed, run);
        StateArray = baseStates;
        CurrentOptions = TRunOptions{};
        CurrentOptions.NormalRun = false;
        CurrentOptions.ResetStates = true;
        CurrentOptions.ResetStateTime = kDaysPerYear;
        DriverFileName = settings.driverFile;
        OutputFileName = settings.outputFile;
        StartTime = 1;
        StopTime = settings.years * kDaysPerYear;

        RunOutcome outcome = runOnce();
        const double stoppedAt = CurrentTime;
        std::cout << "run " << run << ": ";
        if (outcome.stoppedBy.empty()) {
            ++completed;
            std::cout << "completed";
        } else {
            ++stops[outcome.stoppedBy];
            std::cout << "stopped at day " << stoppedAt << ": " << outcome.stoppedBy;
        }
        if (const std::string fault = faultOfOutput(settings.outputFile); !fault.empty()) {
            std::cout << "; output file: " << fault;
            outcome.clean = false;
        }
        std::cout << '\n';
        failedSweep += outcome.clean ? 0 : 1;
    }
    std::cout << settings.runs << " runs of " << settings.years << " years, seed " << settings.seed << ": "
              << completed << " completed, " << settings.runs - completed << " stopped";
    if (failedSweep > 0)
        std::cout << ", " << failedSweep << " of them wrongly";
    std::cout << '\n';
    for (const auto& [message, count] : stops)
        std::cout << "  " << count << " x " << message << '\n';
    return failedSweep == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    SweepSettings settings;
    if (!parseArguments(arguments, settings)) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        return sweep(settings);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
