// The model's process equations, its discrete daily step and the derivative routine.
#pragma once

#include "model/stypes.h"

#include <array>

namespace kestrin {

// A state vector of the integrator, indexed 1..numstate (room for every state).
using StateVector = std::array<double, MaxStates + 1>;

// Evaluates the model once: writes the value of every entry 1..numprocess of `processes`
// (derivatives first), clamps the negative pools of `states` and, with CalcDiscrete, applies
// the discrete step to `states`. Parameters are read from `params` (always ParamArray); the
// time steps and the hold option from CurrentOptions. `time` and `time2` are not read.
// A floating-point fault throws (see FloatingPointFaults.h) and leaves `processes` unchanged.
void ProcessEquations(const drivearray& drivers, const paramarray& params, statearray& states,
                      double time, double time2, processarray& processes, bool CalcDiscrete);

// Derivatives of the states `y` (1..numstate) with the hold flags of StateArray; changes no global.
void Derivs(const drivearray& drivers, const paramarray& params, const StateVector& y,
            double time, double time2, StateVector& dydt);

} // namespace kestrin
