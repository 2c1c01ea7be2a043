// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide settings and status flags shared by the files, the run, the windows and the calibrator.
#pragma once

#include <string>

namespace kestrin {

extern std::string ParamFileName;
extern std::string DriverFileName;
extern std::string OutputFileName;
extern double StartTime;   // whole numbers entered in the main window
extern double StopTime;
extern double CurrentTime; // model time at the start of the step being taken
extern double CalcTime;
extern bool ParamsChanged;
extern bool FilesReady;
extern bool OutputReady;
extern bool CancelRequested;
extern bool NewParamFile;
extern bool NewDriverFile;

} // namespace kestrin
