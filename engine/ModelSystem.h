// SPDX-License-Identifier: GPL-3.0-or-later
// Binds the integrator to the compiled-in model: its derivative routine, the run's driver
// lookup and the names of its state variables.
#pragma once

#include "model/equations.h"
#include "model/stypes.h"

#include <string>

namespace kestrin {

// Sets the values of `Drivers` to the driver values at `Time`; the run passes its driver
// file reader here.
using DriverLookup = void (*)(drivearray& Drivers, double Time);

class ModelSystem {
public:
    ModelSystem(drivearray& drivers, const paramarray& params, DriverLookup lookUpDrivers);

    void lookUpDrivers(double driverTime);
    void derivs(const StateVector& y, double x, double driverTime, StateVector& dydx);
    const std::string& stateName(int i) const;

private:
    drivearray& mDrivers;
    const paramarray& mParams;
    DriverLookup mLookUpDrivers;
    DerivativeEvaluator mEvaluator; // the drivers, parameters and hold flags of the current step
};

} // namespace kestrin
