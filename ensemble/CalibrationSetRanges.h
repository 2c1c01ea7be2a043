// SPDX-License-Identifier: GPL-3.0-or-later
// The ranges a fit starts from in the calibrator when the user has no ranges file: each
// parameter the calibration set adjusts, uniform within a fraction either side of its value in
// the parameter file the batch's treatments start from.
#pragma once

#include "calibrator/CalibrationSet.h"

#include <string>

namespace kestrin {

// A ranges file's text, every other parameter's line commented out. The model must be started.
// Throws std::runtime_error when the set names no parameter or one of value 0, which has no
// relative range, and what reading the batch or its parameter file throws.
std::string calibrationSetRanges(const CalibrationSet& set, const std::string& batchFile, double fraction);

} // namespace kestrin
