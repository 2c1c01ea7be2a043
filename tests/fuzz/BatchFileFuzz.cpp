// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the batch file reader: any text gives lines with finite times and options and
// flags only set, or an error that names the file, line and text and stores nothing of its
// line; the end of the file changes nothing.
#include "FuzzSupport.h"

#include "calibrator/BatchFile.h"
#include "files/FileError.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>

namespace {

using namespace kestrin;

// What ReadBatchLine may change, with values that no line gives, so that a change shows.
struct Destinations {
    std::string paramFile = "before.par";
    std::string driverFile = "before.drr";
    std::string outputFile = "before.out";
    double startTime = -0.25;
    double stopTime = -0.75;
    TRunOptions options;
    // The states' reset and hold flags, the only part of the states the reader may change.
    std::bitset<MaxStates + 1> reset;
    std::bitset<MaxStates + 1> hold;

    bool operator==(const Destinations&) const = default;

    void takeFlags(const statearray& states)
    {
        for (int i = 1; i <= ModelDef.numstate; ++i) {
            reset[static_cast<std::size_t>(i)] = states[i].reset;
            hold[static_cast<std::size_t>(i)] = states[i].holdconstant;
        }
    }
};

bool finiteOptions(const TRunOptions& o)
{
    return std::isfinite(o.IntegratorTimeStep) && std::isfinite(o.DiscreteTimeStep)
           && std::isfinite(o.SteadyStateCriterion) && std::isfinite(o.OutputTimeStep) && std::isfinite(o.OutputOffset);
}

// No flag that was set before is cleared.
bool flagsOnlySet(const Destinations& before, const Destinations& after)
{
    return (before.reset & ~after.reset).none() && (before.hold & ~after.hold).none();
}

// The states' values and names are the model's still.
bool onlyFlagsChanged(const statearray& states)
{
    for (int i = 1; i <= ModelDef.numstate; ++i)
        if (states[i].value != StateArray[i].value || states[i].symbol != StateArray[i].symbol)
            return false;
    return true;
}

void readLines(std::string_view text)
{
    static statearray states;
    static Destinations now;
    static Destinations before;
    now = Destinations{};
    states = StateArray;
    for (int i = 1; i <= ModelDef.numstate; ++i)
        states[i].reset = states[i].holdconstant = false;
    now.options.StepCounter = 7; // run-time counters: the reader leaves them
    now.options.OutputCounter = 3;
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    openBatchText(std::string(text), "fuzz.bch");
    for (long lineCount = 0;; ++lineCount) {
        fuzz::require(lineCount < lines, "no more lines are read than the file holds");
        before = now;
        bool read = false;
        try {
            read = ReadBatchLine(now.paramFile, now.driverFile, now.outputFile, now.startTime, now.stopTime, states,
                                 now.options);
        } catch (const EFileError& error) {
            now.takeFlags(states);
            fuzz::require(now == before, "a line that fails is not half stored");
            fuzz::require(error.fileName() == "fuzz.bch" && error.line() > 1 && error.line() == batchLineNumber(),
                          "errors name the file and a line after the heading");
            fuzz::require(error.column() >= 1 && static_cast<std::size_t>(error.column()) <= batchLineText().size() + 1,
                          "errors name a column of their line");
            fuzz::require(batchLineText().find(error.text()) != std::string_view::npos,
                          "errors name text of their line");
            return;
        }
        now.takeFlags(states);
        fuzz::require(onlyFlagsChanged(states), "the lists change only the states' flags");
        if (!read) {
            fuzz::require(now == before, "the end of the file changes nothing");
            fuzz::require(!ReadBatchLine(now.paramFile, now.driverFile, now.outputFile, now.startTime, now.stopTime,
                                         states, now.options),
                          "the end of the file stays the end");
            return;
        }
        fuzz::require(std::isfinite(now.startTime) && std::isfinite(now.stopTime), "times are finite");
        fuzz::require(finiteOptions(now.options), "options are finite");
        fuzz::require(now.options.StepCounter == 7 && now.options.OutputCounter == 3,
                      "the run-time counters are left as they were");
        fuzz::require(flagsOnlySet(before, now), "the lists clear no flag");
        fuzz::require(batchLineNumber() > 1 && !batchLineText().empty(), "a line read has a number and text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::defineModelOnce();
    readLines(fuzz::asText(data, size));
    CloseBatchFile();
    return 0;
}
