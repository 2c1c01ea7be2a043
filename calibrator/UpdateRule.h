// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of a calibration: segment ends, the change of a parameter, the sign test, the
// stop test and the progress over the calibration's time span.
#pragma once

#include "calibrator/CalibrationSet.h"
#include "model/stypes.h"

namespace kestrin {

// The first of 365, 730, 1095, ... that is not less than x: where a segment ends.
double CalculateEndofYear(double x);

// The change of an entry's parameter: alpha times (simulated - measured) plus beta times the
// simulated state's slope since the treatment's previous update. A measured 0 means no
// measurement and changes nothing.
double parameterChange(double simulated, double measured, double alpha, double beta, double slope);

// True when a parameter's value crossed from positive to 0 or below, or back.
bool changedSign(double before, double after);

// The stop test's figure: the largest size of the relative last change of a valid entry's
// parameter, whatever its sign. An entry that changed a parameter which was exactly 0 has no
// relative change: std::runtime_error names the parameter.
double largestRelativeChange(const calsetarray& entries, const paramarray& params);

// The progress position, 0 to 100, of a segment ending at stopTime; 100 when the time span
// rounds to 0.
int calibrationProgress(double stopTime, double initialTime, double finalTime);

} // namespace kestrin
