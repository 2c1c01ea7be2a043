// Fuzz target of the batch file reader: any text gives lines with finite times and options and
// flags only set, or an error that names the file, line and text and stores nothing of its
// line; the end of the file changes nothing.
#include "FuzzSupport.h"

#include "calibrator/BatchFile.h"
#include "files/FileError.h"

#include <algorithm>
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
    statearray states;
    TRunOptions options;

    bool operator==(const Destinations&) const = default;
};

bool finiteOptions(const TRunOptions& o)
{
    return std::isfinite(o.IntegratorTimeStep) && std::isfinite(o.DiscreteTimeStep)
           && std::isfinite(o.SteadyStateCriterion) && std::isfinite(o.OutputTimeStep) && std::isfinite(o.OutputOffset);
}

// No flag that was set before is cleared.
bool flagsOnlySet(const statearray& before, const statearray& after)
{
    for (int i = 1; i <= ModelDef.numstate; ++i)
        if ((before[i].reset && !after[i].reset) || (before[i].holdconstant && !after[i].holdconstant))
            return false;
    return true;
}

void readLines(std::string_view text)
{
    static Destinations now;
    static Destinations before;
    now = Destinations{};
    now.states = StateArray;
    for (int i = 1; i <= ModelDef.numstate; ++i)
        now.states[i].reset = now.states[i].holdconstant = false;
    now.options.StepCounter = 7; // run-time counters: the reader leaves them
    now.options.OutputCounter = 3;
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    openBatchText(std::string(text), "fuzz.bch");
    for (long read = 0;; ++read) {
        fuzz::require(read < lines, "no more lines are read than the file holds");
        before = now;
        try {
            if (!ReadBatchLine(now.paramFile, now.driverFile, now.outputFile, now.startTime, now.stopTime,
                               now.states, now.options)) {
                fuzz::require(now == before, "the end of the file changes nothing");
                fuzz::require(!ReadBatchLine(now.paramFile, now.driverFile, now.outputFile, now.startTime,
                                             now.stopTime, now.states, now.options),
                              "the end of the file stays the end");
                return;
            }
        } catch (const EFileError& error) {
            fuzz::require(now == before, "a line that fails is not half stored");
            fuzz::require(error.fileName() == "fuzz.bch" && error.line() > 1 && error.line() == batchLineNumber(),
                          "errors name the file and a line after the heading");
            fuzz::require(error.column() >= 1 && static_cast<std::size_t>(error.column()) <= batchLineText().size() + 1,
                          "errors name a column of their line");
            fuzz::require(batchLineText().find(error.text()) != std::string_view::npos,
                          "errors name text of their line");
            return;
        }
        fuzz::require(std::isfinite(now.startTime) && std::isfinite(now.stopTime), "times are finite");
        fuzz::require(finiteOptions(now.options), "options are finite");
        fuzz::require(now.options.StepCounter == 7 && now.options.OutputCounter == 3,
                      "the run-time counters are left as they were");
        fuzz::require(flagsOnlySet(before.states, now.states), "the lists clear no flag");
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
