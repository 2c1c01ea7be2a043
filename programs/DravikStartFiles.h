// The files Dravik can be started with, as desktop programs take them on the command line:
// dravik BATCH MEASURED LOG [--calset SET].
#pragma once

#include "programs/UsageError.h"

#include <string>
#include <vector>

namespace kestrin {

struct DravikStartFiles {
    std::string batchFile;
    std::string measuredFile;
    std::string logFile;
    std::string calSetFile; // empty: none
    bool help = false;

    bool any() const { return !batchFile.empty() || !calSetFile.empty(); }
};

// Reads the arguments (without the program name and the toolkit's own): none, or the three
// files with the set anywhere among them. Throws UsageError.
DravikStartFiles parseDravikArguments(const std::vector<std::string>& arguments);

std::string dravikUsageText();

} // namespace kestrin
