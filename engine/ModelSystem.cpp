// The model as the system the integrator advances.
#include "engine/ModelSystem.h"

#include <cassert>

namespace kestrin {

ModelSystem::ModelSystem(drivearray& drivers, const paramarray& params, DriverLookup lookUpDrivers)
    : mDrivers(drivers), mParams(params), mLookUpDrivers(lookUpDrivers)
{
    assert(lookUpDrivers != nullptr);
}

void ModelSystem::lookUpDrivers(double driverTime)
{
    mLookUpDrivers(mDrivers, driverTime);
}

// The model time goes in as `time`, the interval's driver time as `time2`.
void ModelSystem::derivs(const StateVector& y, double x, double driverTime, StateVector& dydx) const
{
    Derivs(mDrivers, mParams, y, x, driverTime, dydx);
}

const std::string& ModelSystem::stateName(int i) const
{
    return StateArray[i].name;
}

} // namespace kestrin
