// SPDX-License-Identifier: GPL-3.0-or-later
// The files Dravik can be started with, as desktop programs take them on the command line:
// dravik BATCH MEASURED LOG [--calset SET], or the files known by their extensions.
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

    bool any() const { return anyNamed() || !calSetFile.empty(); }
    bool anyNamed() const { return !batchFile.empty() || !measuredFile.empty() || !logFile.empty(); }
};

// Reads the arguments (without the program name, the toolkit's own, --help and --version):
// none, the three files in this order with the set anywhere among them, or files ending in
// .bch, .dat, .cal and .cst in any order, one of each at most. Throws UsageError.
DravikStartFiles parseDravikArguments(const std::vector<std::string>& arguments);

std::string dravikUsageText();

} // namespace kestrin
