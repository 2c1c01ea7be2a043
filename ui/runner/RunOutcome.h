// SPDX-License-Identifier: GPL-3.0-or-later
// How a run ended, in the words the main window's status bar uses: completed, stopped at
// steady state, stopped by an error, or cancelled, each with the model time.
#pragma once

#include <string>

namespace kestrin {

struct RunOutcome {
    enum class End { Completed, SteadyState, Error, Cancelled };
    End end = End::Completed;
    double startTime = 0;
    double stopTime = 0;
    // The model time of the last step taken, or the one an error stopped the run in.
    double endedAt = 0;

    // For instance "Run cancelled at time 23 (days).", with the model's time unit.
    std::string text() const;
};

} // namespace kestrin
