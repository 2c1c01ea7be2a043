// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line calibrator's arguments: parsing and checking them.
#pragma once

#include "calibrator/CalibrationRun.h"
#include "programs/ArgumentReader.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

struct CalibrationCommandLine {
    std::string batchFile;
    std::string measuredFile;
    std::string calSetFile;
    std::string logFile;
    bool fullOutput = false;
    bool loop = false;
    double stopCriterionPercent = 0;
    int maxPasses = 0; // 0: no limit
    std::string saveParamsFile;
    bool quiet = false;
    bool help = false;
    bool version = false;

    CalibrationOptions options() const;
    // The files the run reads, which must exist, and the files it writes, whose folders must.
    std::vector<std::string> inputFiles() const;
    std::vector<std::string> outputFiles() const;
};

// Reads the arguments (without the program name). Throws UsageError.
CalibrationCommandLine parseCalibrationCommandLine(const std::vector<std::string>& arguments);

std::string calibrationUsageText();

} // namespace kestrin
