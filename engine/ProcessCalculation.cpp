// SPDX-License-Identifier: GPL-3.0-or-later
// Process values at one time.
#include "engine/ProcessCalculation.h"

#include "files/DriverFile.h"
#include "model/equations.h"
#include "model/stypes.h"

namespace kestrin {

void CalculateProcesses(const std::string& driverFileName, double time)
{
    {
        // Closes the driver file at the end of this block, before the equations run, and also when
        // opening or the lookup throws.
        DriverFileCloser closer;
        OpenDriverFile(driverFileName, ModelDef.numdrive, DriverArray, false);
        ResetDriverReader();
        GetDrivers(DriverArray, time);
    }
    // `time` serves as driver time too; no repeat period applies.
    ProcessEquations(DriverArray, ParamArray, StateArray, time, time, ProcessArray, false);
}

} // namespace kestrin
