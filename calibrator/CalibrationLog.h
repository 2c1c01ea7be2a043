// The calibration log (".cal"): a heading line, then one line per parameter update of a
// treatment with the new value of each of its calibrated parameters.
#pragma once

#include "calibrator/CalibrationSet.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrin {

inline constexpr std::string_view kCalLogHeading = "Treatment, Time, Parameter, New Value, Parameter, New Value......";

// One update line (without its line end): the treatment, the time, then for each valid entry
// of the treatment, in entry order, the parameter's catalogue name and its value in ParamArray.
std::string formatCalLine(int treatment, const calsetarray& entries, double time);

class CalibrationLog {
public:
    // Creates or replaces the log and writes its heading line. Throws EFileError.
    explicit CalibrationLog(std::string fileName);
    ~CalibrationLog();
    CalibrationLog(const CalibrationLog&) = delete;
    CalibrationLog& operator=(const CalibrationLog&) = delete;

    // Appends one update line and hands it to the system at once, so that the log is
    // readable up to its last update however the run ends. Throws EFileError.
    void WriteCalLine(int treatment, const calsetarray& entries, double time);

    // Closes the log. Throws EFileError when what was written cannot be completed.
    void CloseCalLog();

private:
    void writeLine(std::string_view text);

    std::string mFileName;
    std::FILE* mFile = nullptr;
};

} // namespace kestrin
