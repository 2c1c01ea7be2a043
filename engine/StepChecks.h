// Checks of the run's time steps and first output time, shared by the options dialog and the
// command-line runner.
#pragma once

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

} // namespace kestrin
