// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a driver file covers a run: before its first record the drivers hold the first
// record's values, after its last the last record's, which a user should hear about before the
// run rather than find in its output.
#pragma once

#include "model/RunOptions.h"

#include <optional>
#include <string>

namespace kestrin {

// The times (magnitudes) of a driver file's first and last records.
struct DriverSpan {
    double first = 0;
    double last = 0;
};

// The span of the driver file's records, or nothing for a file that is missing, holds no
// record or cannot be read to its end (the run reports those itself). Uses the driver reader,
// so it must not be called while a run reads drivers.
std::optional<DriverSpan> driverSpan(const std::string& fileName);

// The note for a run from `startTime` to `stopTime` whose drivers span `span`: said when they
// begin after the first time the run looks drivers up, or end before the last (the stop time,
// or the end of the repeat period when the drivers are repeated); empty when they cover both.
std::string driverCoverageNote(const DriverSpan& span, double startTime, double stopTime, const TRunOptions& options);

} // namespace kestrin
