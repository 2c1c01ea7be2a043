// The output file of a run: a line of names, a line of units, then one line per output time
// with the time, the drivers, the states and the processes (never the state derivatives).
#pragma once

#include "model/stypes.h"

#include <string>

namespace kestrin {

// One output file at a time is open, for writing or for reading.
//
// With `create` true, opens the file for writing: appended to when CurrentOptions.AppendOutput
// is set (the file must exist; nothing is written), otherwise created anew with its two header
// lines from the names and units of DriverArray, states and processes[numstate+1..numprocess].
// Lines are written as the run goes, so a run that stops early leaves every line it wrote.
// With `create` false, opens the file for reading past its header lines.
// Throws EFileError.
void OpenOutputFile(const std::string& fileName, int numstate, const statearray& states, int numprocess,
                    const processarray& processes, bool create);

// Reads `text` as the contents of an output file named `fileName`, as OpenOutputFile does.
void openOutputText(std::string text, std::string fileName);

// Appends one data line: the time, then the values of DriverArray, states and
// processes[numstate+1..numprocess]. Throws EFileError.
void WriteOutputLine(int numstate, const statearray& states, int numprocess, const processarray& processes,
                     double time);

// Reads the next data line into `time` and the values of drivers[1..ModelDef.numdrive],
// states[1..numstate] and processes[numstate+1..numprocess]; false when no data line is left.
// Throws EFileError naming the file, line and offending text.
bool ReadOutputLine(double& time, drivearray& drivers, statearray& states, int numstate, processarray& processes,
                    int numprocess);

// True when the file being read has no data line left.
bool OutputFileAtEnd();

// Closes the file, writing out what is still buffered. Throws EFileError when that fails.
void CloseOutputFile();

} // namespace kestrin
