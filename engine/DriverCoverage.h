// Whether a driver file covers a run: the drivers' last record holds its values to the end of
// the run, which a user should hear about before the run rather than find in its output.
#pragma once

#include "model/RunOptions.h"

#include <optional>
#include <string>

namespace kestrin {

// The time of the driver file's last record (its magnitude), or nothing for a file that is
// missing, holds no record or cannot be read to its end (the run reports those itself). Uses
// the driver reader, so it must not be called while a run reads drivers.
std::optional<double> lastDriverTime(const std::string& fileName);

// The note for a run from `startTime` to `stopTime` whose drivers end at `lastTime`, before
// the last time the run looks drivers up (the stop time, or the end of the repeat period when
// the drivers are repeated); empty when the drivers reach it.
std::string driverCoverageNote(double lastTime, double startTime, double stopTime, const TRunOptions& options);

} // namespace kestrin
