// SPDX-License-Identifier: GPL-3.0-or-later
// The public functions of the model's equations, each calling the version built for the
// instruction set in use.
#include "model/EquationVersions.h"

#include "model/InstructionSet.h"

namespace kestrin {

namespace {

const EquationVersion& activeEquations()
{
#if KESTRIN_NEWER_INSTRUCTION_SETS
    static constexpr InstructionSetVersions<const EquationVersion*> versions{
        &baseline::equations, &x86_64_v2::equations, &x86_64_v3::equations};
    return *versions.active();
#else
    return baseline::equations;
#endif
}

} // namespace

void ProcessEquations(const drivearray& drivers, const paramarray& params, statearray& states,
                      double /*time*/, double /*time2*/, processarray& processes, bool CalcDiscrete)
{
    activeEquations().processEquations(drivers, params, states, processes, CalcDiscrete);
}

void Derivs(const drivearray& drivers, const paramarray& params, const StateVector& y,
            double /*time*/, double /*time2*/, StateVector& dydt)
{
    DerivativeEvaluator evaluator;
    evaluator.prepare(drivers, params);
    evaluator.derivatives(y, dydt);
}

void DerivativeEvaluator::prepare(const drivearray& drivers, const paramarray& params)
{
    activeEquations().prepareDerivatives(mInputs, mStep, drivers, params);
}

void DerivativeEvaluator::derivatives(const StateVector& y, StateVector& dydt)
{
    activeEquations().derivatives(mInputs, mStep, y, dydt);
}

} // namespace kestrin
