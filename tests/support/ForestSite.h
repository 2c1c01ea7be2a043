// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the example site's parameters and initial states into the global model, for tests
// that need a realistic, valid model state without going through the file readers.
#pragma once

#include "model/stypes.h"

#include <string>

namespace kestrin::testing {

// The path of a file in the source tree.
std::string sourcePath(const std::string& relative);

// The model started, then the values and flags of examples/forest.par, the drivers of a mild
// summer day, and default run options.
void loadForestSite();

// The example century as its README says to run it: examples/forest.par read with the
// parameter file reader, examples/forest.drr, day 1 to 36500, the flagged states reset every
// 365 days, output to `outputFile` with otherwise default options.
void prepareExampleCentury(const std::string& outputFile);

// The example site for its first three years: examples/forest.par copied to `parameterFile`,
// and the heading lines and first 1,100 days of examples/forest.drr to `driverFile`.
void copyExampleSiteYears(const std::string& parameterFile, const std::string& driverFile);

} // namespace kestrin::testing
