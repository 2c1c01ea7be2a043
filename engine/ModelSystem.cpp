// SPDX-License-Identifier: GPL-3.0-or-later
// The model as the system the integrator advances.
#include "engine/ModelSystem.h"

#include <cassert>

namespace kestrin {

ModelSystem::ModelSystem(drivearray& drivers, const paramarray& params, DriverLookup lookUpDrivers)
    : mDrivers(drivers), mParams(params), mLookUpDrivers(lookUpDrivers)
{
    assert(lookUpDrivers != nullptr);
}

// The drivers change only here, so the inputs that all derivative evaluations of a step
// share are gathered here too.
void ModelSystem::lookUpDrivers(double driverTime)
{
    mLookUpDrivers(mDrivers, driverTime);
    mEvaluator.prepare(mDrivers, mParams);
}

// As Derivs(drivers, params, y, x, driverTime, dydx) with the drivers last looked up: neither
// time is read by the equations.
void ModelSystem::derivs(const StateVector& y, double /*x*/, double /*driverTime*/, StateVector& dydx)
{
    mEvaluator.derivatives(y, dydx);
}

const std::string& ModelSystem::stateName(int i) const
{
    return StateArray[i].name;
}

} // namespace kestrin
