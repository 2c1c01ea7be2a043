// SPDX-License-Identifier: GPL-3.0-or-later
// The process values at one time, as the parameter editor shows them: the drivers at that
// time from the driver file, then one evaluation of the equations without the discrete step.
#pragma once

#include <string>

namespace kestrin {

// Looks up the drivers of `driverFileName` at `time` into DriverArray and evaluates the
// equations on DriverArray, ParamArray and StateArray into ProcessArray. The driver file is
// closed again in every case. Throws the reader's or the equations' error; ProcessArray then
// keeps its values.
void CalculateProcesses(const std::string& driverFileName, double time);

} // namespace kestrin
