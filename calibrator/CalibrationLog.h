// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration log (".cal"): a heading line, then one line per parameter update of a
// treatment with the new value of each of its calibrated parameters.
#pragma once

#include "calibrator/CalibrationSet.h"

#include "files/ResultFile.h"

#include <string>
#include <string_view>

namespace kestrin {

inline constexpr std::string_view kCalLogHeading = "Treatment, Time, Parameter, New Value, Parameter, New Value......";

// One update line (without its line end): the treatment, the time, then for each valid entry
// of the treatment, in entry order, the parameter's catalogue name and its value in ParamArray.
std::string formatCalLine(int treatment, const calsetarray& entries, double time);

class CalibrationLog {
public:
    // Starts the log beside the file it replaces and writes its heading line. Throws EFileError.
    explicit CalibrationLog(std::string fileName);
    CalibrationLog(const CalibrationLog&) = delete;
    CalibrationLog& operator=(const CalibrationLog&) = delete;

    // Appends one update line and hands it to the system at once, so that the unfinished log
    // can be followed while the run goes on. Throws EFileError.
    void WriteCalLine(int treatment, const calsetarray& entries, double time);

    // A pass begins: its lines are the ones a mark of an unfinished pass goes before.
    void startPass();

    // Puts the line `mark` before the lines of the pass begun last, which was not completed.
    // Where the log cannot be written back (a device), the mark goes at its end. Throws EFileError.
    void markUnfinishedPass(std::string_view mark);

    // Closes the log, which takes the old log's place with every line written, however the
    // run ended. When a line could not be written, the old log stays and EFileError is thrown.
    void CloseCalLog();

private:
    void writeLine(std::string_view text);

    ResultFile mFile;
    std::string mLine; // the update line being written
    long mPassStart = -1;   // where the lines of the pass begun last start in the file
    std::string mPassLines; // those lines, to be written again after a mark
};

} // namespace kestrin
