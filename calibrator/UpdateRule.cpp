// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of a calibration.
#include "calibrator/UpdateRule.h"

#include "model/ModelMath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrin {

namespace {

// Holds the formulas of a calibration as functions that keep no state between calls.
// largestRelativeChange expects each LastChange to be part of the parameter's value already, so it
// belongs after the changes are applied.
constexpr double kDaysPerYear = 365.0;

} // namespace

double CalculateEndofYear(double x)
{
    // 365 stays 365 and 366 gives 730; the lower bound of one year makes 0 or a negative x give
    // 365.
    return std::max(1.0, std::ceil(x / kDaysPerYear)) * kDaysPerYear;
}

double parameterChange(double simulated, double measured, double alpha, double beta, double slope)
{
    if (measured == 0.0)
        return 0.0;
    return (simulated - measured) * alpha + beta * slope;
}

bool changedSign(double before, double after)
{
    // Zero counts with the negatives: 2 to 0 is a change, 0 to -1 is none.
    return (after > 0) != (before > 0);
}

double largestRelativeChange(const calsetarray& entries, const paramarray& params)
{
    double largest = 0.0;
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& entry = entries[e];
        if (!entry.Valid || entry.LastChange == 0.0)
            continue;
        const Tparamvariable& parameter = params[entry.ParamIndex];
        // A value of 12 after a change of 2 was 10 before, a relative change of 0.2.
        const double before = parameter.value - entry.LastChange;
        if (before == 0.0)
            throw std::runtime_error("Parameter, " + parameter.symbol
                                     + ", was 0 before its last change, so its relative change is not defined."
                                       "  Run aborted.");
        largest = std::max(largest, std::fabs(entry.LastChange / before));
    }
    return largest;
}

int calibrationProgress(double stopTime, double initialTime, double finalTime)
{
    const double span = nint(finalTime - initialTime);
    if (span == 0.0)
        return 100;
    // Truncated, so a span of 730 shows 99 at 729 and reaches 100 only at its end.
    const double percent = std::trunc(nint(stopTime - initialTime) * 100.0 / span);
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

} // namespace kestrin
