// SPDX-License-Identifier: GPL-3.0-or-later
// The output file of a run: a line of names, a line of units, then one line per output time
// with the time, the drivers, the states and the processes (never the state derivatives).
#pragma once

#include "model/stypes.h"

#include <string>

namespace kestrin {

// One output file at a time is open, for writing or for reading.
//
// With `create` true, opens the file for writing: appended to when CurrentOptions.AppendOutput
// is set (the file must exist; nothing is written), otherwise written anew with its two header
// lines from the names and units of DriverArray, states and processes[numstate+1..numprocess],
// beside the old file, which it replaces when closed (see ResultFile). A run that stops early
// leaves every line it wrote, once the file is closed; a failed write leaves the old file.
// With `create` false, opens the file for reading past its header lines.
// Throws EFileError.
void OpenOutputFile(const std::string& fileName, int numstate, const statearray& states, int numprocess,
                    const processarray& processes, bool create);

// How the data lines of a file opened for writing get to the disk: formatted and written on a
// thread of their own while the caller goes on (the default), or in the caller's thread. Both
// write the same bytes; the choice holds for files opened after it is made.
enum class OutputWriting { Background, InCallersThread };
void setOutputWriting(OutputWriting writing);

// Reads `text` as the contents of an output file named `fileName`, as OpenOutputFile does.
void openOutputText(std::string text, std::string fileName);

// Appends one data line: the time, then the values of DriverArray, states and
// processes[numstate+1..numprocess]. Allocates nothing. Throws EFileError; in the background
// a failed write is thrown by the next call or by CloseOutputFile.
void WriteOutputLine(int numstate, const statearray& states, int numprocess, const processarray& processes,
                     double time);

// Reads the next data line into `time` and the values of drivers[1..ModelDef.numdrive],
// states[1..numstate] and processes[numstate+1..numprocess]; false when no data line is left.
// Throws EFileError naming the file, line and offending text.
bool ReadOutputLine(double& time, drivearray& drivers, statearray& states, int numstate, processarray& processes,
                    int numprocess);

// True when the file being read has no data line left.
bool OutputFileAtEnd();

// Closes the file after writing out every line given to it, and lets a new file take the old
// one's place. When a line or the close failed, gives the new file up (an appended file is cut
// back to its old length) and throws EFileError.
void CloseOutputFile();

// True when the file last closed for writing was given up after a failed write, so the old
// file is as it was before (an appended one cut back to its old length).
bool OutputFileGivenUp();

} // namespace kestrin
