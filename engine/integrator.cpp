// SPDX-License-Identifier: GPL-3.0-or-later
// Failure reports of the adaptive integrator, kept out of its templates.
#include "engine/integrator.h"

#include <string>

namespace kestrin::detail {

// The throwing functions end the integrator's stepping with an error, and raiseIfAnyNotFinite
// guards its result before the states are handed back.
void throwIntervalStepTooSmall(std::string_view stateName)
{
    std::string message = "Step size too small in routine ODEIntegrator. Error caused by state variable, ";
    message += stateName;
    message += '.';
    throw EIntStepTooSmall(message);
}

void throwTrialStepTooSmall()
{
    throw EIntStepTooSmall("Step size too small in routine RKQualityControl");
}

void throwTooManySteps()
{
    throw ETooManySteps("Too many steps in routine ODEIntegrator");
}

void raiseIfAnyNotFinite(const StateVector& y, int NVar)
{
    // States are numbered from 1, so NVar itself is included; the first bad entry decides which
    // fault is thrown.
    for (int i = 1; i <= NVar; ++i)
        raiseIfNotFinite(y[i]);
}

} // namespace kestrin::detail
