// SPDX-License-Identifier: GPL-3.0-or-later
// The batch file (".bch"): after a heading line, one model run set-up per line, each a
// treatment of a calibration: files, times, every run option and the states to reset or hold.
#pragma once

#include "model/RunOptions.h"
#include "model/stypes.h"

#include <string>
#include <string_view>

namespace kestrin {

// The batch file chosen last.
extern std::string BatchFileName;

// One data line's twenty fields.
struct BatchLine {
    std::string paramFile;
    std::string driverFile;
    std::string outputFile;
    double startTime = 0.0;
    double stopTime = 0.0;
    TRunOptions options; // the run-time counters are left as they were
};

// Reads one data line into `line` and sets the reset and hold flags of the states its lists
// name (clearing none). Throws ParseError naming the offending field; nothing is stored then.
// `column` receives the 1-based column of the field being read, for the error's location.
void parseBatchLine(std::string_view text, BatchLine& line, statearray& states, int& column);

// One batch file can be open at a time. Opens it and skips its heading line. Throws EFileError.
void OpenBatchFile(const std::string& fileName);

// Reads `text` as the contents of the batch file `fileName`, as OpenBatchFile does.
void openBatchText(std::string text, std::string fileName);

// Reads the next data line (blank lines are passed over) into the arguments and returns true;
// at the end of the file returns false and changes nothing. A line that cannot be read
// changes nothing and throws EFileError naming the file, the line and the offending text.
bool ReadBatchLine(std::string& paramFile, std::string& driverFile, std::string& outputFile, double& startTime,
                   double& stopTime, statearray& states, TRunOptions& options);

// The number of the line ReadBatchLine read last, and its text, for errors about its contents.
int batchLineNumber();
std::string_view batchLineText();

void CloseBatchFile();

// A batch line's file name: an absolute one as it is, a relative one in the batch's folder.
std::string inBatchFolder(const std::string& folder, const std::string& name);

// The treatment number of an output file: the digit after the last "_t" of the file's own
// name (not its folder's) that is followed by a digit, so run_test_t1.out is treatment 1;
// -1 when there is none.
int GetTreatment(const std::string& outputFile);

} // namespace kestrin
