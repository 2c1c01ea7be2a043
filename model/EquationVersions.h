// SPDX-License-Identifier: GPL-3.0-or-later
// The versions of the model's equations built for each instruction set, and the one in use.
#pragma once

#include "model/equations.h"

namespace kestrin {

// The entry points of one version; the public functions of equations.h call those of the
// version in use.
struct EquationVersion {
    void (*processEquations)(const drivearray& drivers, const paramarray& params, statearray& states,
                             processarray& processes, bool CalcDiscrete);
    void (*prepareDerivatives)(EvaluationInputs& inputs, StepTerms& step, const drivearray& drivers,
                               const paramarray& params);
    void (*derivatives)(EvaluationInputs& inputs, const StepTerms& step, const StateVector& y,
                        StateVector& dydt);
};

namespace baseline {
extern const EquationVersion equations;
}
namespace x86_64_v2 {
extern const EquationVersion equations;
}
namespace x86_64_v3 {
extern const EquationVersion equations;
}

} // namespace kestrin
