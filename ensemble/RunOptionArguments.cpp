// SPDX-License-Identifier: GPL-3.0-or-later
// Writing run options as ostrel-cli's options.
#include "ensemble/RunOptionArguments.h"

#include "files/FieldFormats.h"

namespace kestrin {

// Builds a flat list of words in which an option that takes a value is followed by that value as
// an element of its own. The two times are written whatever the options hold.
std::vector<std::string> runOptionArguments(const TRunOptions& options, double startTime, double stopTime)
{
    std::vector<std::string> arguments{"--start", G15(startTime).str(), "--stop", G15(stopTime).str()};
    const auto add = [&](const char* option, double value) {
        arguments.push_back(option);
        arguments.push_back(G15(value).str());
    };
    // The comparisons with DefaultOptions are exact, so leaving an option out relies on the reader
    // starting from the same defaults.
    if (options.IntegratorTimeStep != DefaultOptions.IntegratorTimeStep)
        add("--time-step", options.IntegratorTimeStep);
    if (options.DiscreteTimeStep != DefaultOptions.DiscreteTimeStep)
        add("--discrete-step", options.DiscreteTimeStep);
    if (options.OutputTimeStep != DefaultOptions.OutputTimeStep)
        add("--output-step", options.OutputTimeStep);
    if (options.OutputOffset != DefaultOptions.OutputOffset)
        add("--output-offset", options.OutputOffset);
    if (options.OutputEndOfRunOnly)
        arguments.push_back("--end-of-run-only");
    // The flag decides and the time follows it: a RepeatDriverTime set while the flag is off is
    // not written.
    if (options.RepeatDrivers)
        add("--repeat-drivers", options.RepeatDriverTime);
    if (options.ResetStates)
        add("--reset-states", options.ResetStateTime);
    if (options.HoldStatesConstant)
        arguments.push_back("--hold-states");
    if (options.RunToSteadyState) {
        // The criterion is held as a fraction and written as a percentage: 0.01 becomes 1.
        add("--steady-state", options.SteadyStateCriterion * 100);
        add("--steady-period", options.SteadyStateTime);
    }
    return arguments;
}

} // namespace kestrin
