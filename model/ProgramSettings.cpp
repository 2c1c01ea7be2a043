// SPDX-License-Identifier: GPL-3.0-or-later
// Storage of the program-wide settings and status flags.
#include "model/ProgramSettings.h"

namespace kestrin {

std::string ParamFileName;
std::string DriverFileName;
std::string OutputFileName;
double StartTime = 0.0;
double StopTime = 0.0;
double CurrentTime = 0.0;
double CalcTime = 0.0;
bool ParamsChanged = false;
bool FilesReady = false;
bool OutputReady = false;
bool CancelRequested = false;
bool NewParamFile = false;
bool NewDriverFile = false;

} // namespace kestrin
