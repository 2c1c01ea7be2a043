// SPDX-License-Identifier: GPL-3.0-or-later
// The files Ostrel can be started with: the parameter, driver and output file in this order, or
// any of them known by their extensions, as a desktop's file manager passes the files opened.
#pragma once

#include "programs/UsageError.h"

#include <string>
#include <vector>

namespace kestrin {

struct OstrelStartFiles {
    std::string paramFile; // each empty: not named
    std::string driverFile;
    std::string outputFile;
};

// Reads the arguments (without the program name and the toolkit's own): none; FILE.par FILE.drr
// [OUTPUT] whatever their extensions; or one to three files named .par, .drr and .out, each role
// once, in any order. Throws UsageError.
OstrelStartFiles parseOstrelArguments(const std::vector<std::string>& arguments);

std::string ostrelUsageText();

} // namespace kestrin
