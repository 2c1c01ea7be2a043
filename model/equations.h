// SPDX-License-Identifier: GPL-3.0-or-later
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

// Everything one evaluation reads, gathered into plain numbers so that the derivative routine
// never copies a record (and with it a string). Entries from 1 are filled before every use;
// they are not zeroed, since that would cost more than the gathering itself.
struct EvaluationInputs {
    std::array<double, MaxStates + 1> states;
    std::array<bool, MaxStates + 1> hold;
    std::array<double, MaxDrivers + 1> drivers;
    std::array<double, MaxParams + 1> params;
};

// Terms of the equations that depend only on the drivers, the parameters and the day number,
// and so stay the same through the derivative evaluations of one integrator step.
struct ClimateTerms {
    double gammaPsy = 0, rhoA = 0, slopeSat = 0, VPD = 0, latentH = 0, vpdConductanceFactor = 0;
};
struct DayLengthTerms {
    double latRad = 0, declin = 0, Hd = 0;
};
struct StepTerms {
    bool valid = false;
    double jday = 0; // the Jday state they were computed for
    ClimateTerms climate;
    DayLengthTerms day;
    double airRespirationResponse = 0, soilRespirationResponse = 0, uptakeResponse = 0, decompositionFactor = 0;
};

// Derivs for many state vectors under the same drivers, parameters and hold flags, as the
// integrator evaluates them within one step: those inputs are gathered and checked once by
// prepare(), instead of on every call, and the terms that depend on them alone are computed once.
class DerivativeEvaluator {
public:
    // Takes the values of `drivers` and `params` and the hold flags of StateArray. Throws a
    // floating-point fault when one of the values is infinite or not a number.
    void prepare(const drivearray& drivers, const paramarray& params);
    // The same results as Derivs with the prepared drivers and parameters.
    void derivatives(const StateVector& y, StateVector& dydt);

private:
    EvaluationInputs mInputs;
    StepTerms mStep;
};

} // namespace kestrin
