// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the model before an ensemble is made, so that what would fail every member (a
// driver file that stops the run, a measure no output line falls in) is refused before anything
// is written rather than found after all of them have run.
#pragma once

#include "ensemble/Measure.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

struct SetupTrialOutcome {
    std::size_t outputLines = 0; // the lines the run gave its measures and series
    bool modelStopped = false;   // the model's own error stopped it: a matter for the members' values
};

// Runs the model once as the globals stand (the parameter file read, the run options applied),
// its output lines going to the measures and series. Throws std::invalid_argument for a measure
// that no output line of a whole run falls in, and EFileError for a file that stops the run (a
// driver file whose records are out of order). A model error is the members' to report.
SetupTrialOutcome trySetup(const std::vector<Measure>& measures, const std::vector<std::string>& series);

} // namespace kestrin
