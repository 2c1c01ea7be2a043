// SPDX-License-Identifier: GPL-3.0-or-later
// The record of run and output options, and the three copies the program keeps of it.
#pragma once

#include <cstdint>

namespace kestrin {

struct TRunOptions {
    bool NormalRun = true;
    double IntegratorTimeStep = 1.0;
    double DiscreteTimeStep = 1.0;
    bool RepeatDrivers = false;
    std::int32_t RepeatDriverTime = 0;
    bool ResetStates = false;
    std::int32_t ResetStateTime = 0;
    bool RunToSteadyState = false;
    double SteadyStateCriterion = 0.0; // a fraction; shown and entered as percent
    std::int32_t SteadyStateTime = 0;
    bool HoldStatesConstant = false;
    double OutputTimeStep = 1.0;
    double OutputOffset = 0.0;
    bool OutputEndOfRunOnly = false;
    bool AppendOutput = false;
    std::int32_t StepCounter = 1;   // run-time: number of the next step
    std::int32_t OutputCounter = 0; // run-time: steps since the last output line
    bool operator==(const TRunOptions&) const = default;
};

// Options in force (read by the equations and the run), the copy taken when the options
// dialog opens (restored by its Cancel), and the start-up values (restored by Defaults).
extern TRunOptions CurrentOptions;
extern TRunOptions SavedOptions;
extern TRunOptions DefaultOptions;

} // namespace kestrin
