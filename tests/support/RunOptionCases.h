// SPDX-License-Identifier: GPL-3.0-or-later
// Run options entered one after another, with what the options dialog and the command-line
// runner each make of them; the window's tests and the command line's tests share the table.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestrin::testing {

struct RunOptionCase {
    const char* name;
    double start;
    double stop;
    // The entries, in this order; empty when left alone. On the command line each is the
    // option's value (--time-step, --output-step, --discrete-step, --output-offset).
    const char* timeStep;
    const char* outputStep;
    const char* discreteStep;
    const char* outputOffset;
    // What the dialog keeps, after correcting what did not fit; the command line keeps the same
    // unless it refuses a value given.
    double integratorStepAfter;
    double outputStepAfter;
    double discreteStepAfter;
    double offsetAfter;
    // The command line's refusal, or the correction it prints, or nothing.
    bool commandLineRefuses;
    const char* commandLineMessage;
};

inline const std::vector<RunOptionCase>& runOptionCases()
{
    static const std::vector<RunOptionCase> cases{
        // The discrete update comes at the steps that end on a multiple of the discrete step, so
        // an integrator time step must divide it.
        {"time step 0.3 does not divide the discrete step 1", 1, 30, "0.3", "", "", "", 0.3, 0.3, 1, 0, true,
         "--time-step 0.3: the integrator time step, 0.3, does not divide the discrete time step, 1, so the "
         "discrete update would not come when it is due (every 3 days instead of every 1). Use an integrator "
         "time step that divides it, such as 0.25 or 0.5, or a discrete time step that is a multiple of 0.3."},
        {"time step 0.4 does not divide the discrete step 1", 1, 30, "0.4", "", "", "", 0.4, 0.4, 1, 0, true,
         "--time-step 0.4: the integrator time step, 0.4, does not divide the discrete time step, 1, so the "
         "discrete update would not come when it is due (every 2 days instead of every 1). Use an integrator "
         "time step that divides it, such as 0.25 or 0.5, or a discrete time step that is a multiple of 0.4."},
        {"time step 2 is longer than the discrete step 1", 1, 30, "2", "", "", "", 2, 2, 1, 0, true,
         "--time-step 2: the integrator time step, 2, does not divide the discrete time step, 1, so the "
         "discrete update would not come when it is due (every 2 days instead of every 1). Use an integrator "
         "time step that divides it, such as 1, or a discrete time step that is a multiple of 2."},
        {"time step 0.3 with output step 1", 1, 30, "0.3", "1", "", "", 0.3, 0.3, 1, 0, true,
         "--output-step 1: the output time step is not a multiple of the integrator time step, 0.3."},
        {"time step 0.3 with output and discrete steps 0.6", 1, 30, "0.3", "0.6", "0.6", "", 0.3, 0.6, 0.6, 0, false,
         ""},
        {"time step 0.25 fits the defaults", 1, 30, "0.25", "", "", "", 0.25, 1, 1, 0, false, ""},
        {"time step 0.5 fits the defaults", 1, 30, "0.5", "", "", "", 0.5, 1, 1, 0, false, ""},
        {"time step 2 raises the output step", 1, 30, "2", "", "2", "", 2, 2, 2, 0, false,
         "Output time step changed to 2: the default, 1, is less than the integrator time step, 2."},
        {"output step below the time step", 1, 30, "", "0.5", "", "", 1, 1, 1, 0, true,
         "--output-step 0.5: the output time step is less than the integrator time step, 1."},
        {"output step longer than the run", 1, 30, "", "500", "", "", 1, 29, 1, 0, true,
         "--output-step 500: the output time step is greater than the run length, 29."},
        {"output every 3 from day 5", 1, 30, "", "3", "", "5", 1, 3, 1, 5, false, ""},
        {"discrete step not a multiple", 1, 30, "0.5", "", "0.75", "", 0.5, 1, 0.5, 0, true,
         "--discrete-step 0.75: the discrete time step is not a multiple of the integrator time step, 0.5."},
        {"discrete step 2 with time step 0.5", 1, 30, "0.5", "", "2", "", 0.5, 1, 2, 0, false, ""},
        {"first output after the stop time", 1, 30, "", "", "", "40", 1, 1, 1, 1, true,
         "--output-offset 40: the first output time is after the stop time, 30."},
    };
    return cases;
}

// The case's times and entries as command-line options.
inline std::vector<std::string> commandLineOptions(const RunOptionCase& c)
{
    std::vector<std::string> options{"--start", std::to_string(static_cast<long>(c.start)), "--stop",
                                     std::to_string(static_cast<long>(c.stop))};
    const std::pair<const char*, const char*> entries[] = {{"--time-step", c.timeStep},
                                                           {"--output-step", c.outputStep},
                                                           {"--discrete-step", c.discreteStep},
                                                           {"--output-offset", c.outputOffset}};
    for (const auto& [option, value] : entries) {
        if (*value) {
            options.push_back(option);
            options.push_back(value);
        }
    }
    return options;
}

} // namespace kestrin::testing
