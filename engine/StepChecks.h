// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the run's time steps and first output time, shared by the options dialog and the
// command-line runner.
#pragma once

#include <optional>
#include <string>

namespace kestrin {

// Refuses an integrator time step that is not a positive finite number (a run with it
// would never end or would divide by zero), with EStepTooSmall. Call it before storing a new
// step in CurrentOptions.IntegratorTimeStep; the other checks rely on that step.
void checkIntegratorTimeStep(double step);

// Checks an output interval against CurrentOptions.IntegratorTimeStep and the run from
// StartTime to StopTime. When it fails it sets Step to the corrected value and throws
// EStepTooSmall, EStepTooLarge or EStepNotMultiple with the message for the user.
void CheckOutputStep(double& Step);

// The same checks and corrections for a discrete time step, with its own messages.
void CheckDiscreteStep(double& Step);

// Throws std::runtime_error when the first output time lies after StopTime.
void CheckOutputOffset(double Offset);

// The same checks against a time step `dt` and a run from `start` to `stop` given here rather
// than taken from CurrentOptions, StartTime and StopTime.
void checkOutputStep(double& step, double dt, double start, double stop);
void checkDiscreteStep(double& step, double dt, double start, double stop);
void checkOutputOffset(double offset, double stop);

// The discrete update comes at the steps that end on a multiple of the discrete time step, so
// an integrator time step `dt` that does not divide `discreteStep` would space the updates
// unevenly or too far apart (0.3 against 1 gives one every 3 time units). Returns what to tell
// the user, naming integrator time steps that do divide it; nothing when `dt` fits.
std::optional<std::string> discreteStepMismatch(double dt, double discreteStep);

// Throws EStepNotMultiple with that text when `dt` does not divide `discreteStep`; a run is
// refused with it before it starts.
void checkStepsFit(double dt, double discreteStep);

} // namespace kestrin
