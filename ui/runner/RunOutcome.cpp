// SPDX-License-Identifier: GPL-3.0-or-later
// How a run ended, in words.
#include "ui/runner/RunOutcome.h"

#include "engine/RunFailureReport.h"
#include "files/FieldFormats.h"

namespace kestrin {

// Puts a run's end into one sentence: a completed run names its start and stop times, the other
// three ends name the time reached, endedAt.
std::string RunOutcome::text() const
{
    switch (end) {
    case End::Completed:
        return "Run completed: from " + G15(startTime).str() + " to " + timeWithUnit(stopTime) + ".";
    case End::SteadyState:
        return "Run stopped at steady state at time " + timeWithUnit(endedAt) + ".";
    case End::Error:
        return "Run stopped by an error at time " + timeWithUnit(endedAt) + ".";
    case End::Cancelled:
        return "Run cancelled at time " + timeWithUnit(endedAt) + ".";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace kestrin
