// Whether a driver file covers a run.
#include "engine/DriverCoverage.h"

#include "files/DriverFile.h"
#include "engine/RunFailureReport.h"
#include "files/FieldFormats.h"
#include "model/stypes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

namespace kestrin {

std::optional<double> lastDriverTime(const std::string& fileName)
{
    // With an error code, a failed file query counts as no regular file instead of throwing.
    std::error_code ignored;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ignored))
        return std::nullopt;
    std::optional<double> last;
    // Reading goes into a local copy, so the values in the global DriverArray stay as they are.
    drivearray values = DriverArray;
    try {
        OpenDriverFile(fileName, ModelDef.numdrive, values, false);
        double time = 0;
        while (ReadDriverLine(time, ModelDef.numdrive, values))
            last = std::fabs(time);
        CloseDriverFile();
    } catch (const std::exception&) {
        // A failure midway discards the times already read, since the last of them need not be the
        // file's end.
        CloseDriverFile();
        return std::nullopt;
    }
    return last;
}

std::string driverCoverageNote(double lastTime, double startTime, double stopTime, const TRunOptions& options)
{
    // Each step looks the drivers up at its start; the last step starts at the stop time.
    double lastLookup = stopTime;
    // A repeat period longer than the run does not matter. With a stop time of 3650 and a period
    // of 365, drivers that reach 365 are enough.
    if (options.RepeatDrivers && options.RepeatDriverTime > 0)
        lastLookup = std::min<double>(lastLookup, options.RepeatDriverTime);
    if (lastTime >= lastLookup)
        return {};
    const std::string until = options.RepeatDrivers ? "the end of each repeat period, " + G15(lastLookup).str()
                                                    : "the stop time, " + G15(stopTime).str();
    // Holding cannot begin before the run does: drivers ending at 100 in a run from 366 are
    // reported as held from 366.
    return "The drivers end at time " + timeWithUnit(lastTime) + ": their last values are held from " +
           G15(std::max(lastTime, startTime)).str() + " to " + until + ".";
}

} // namespace kestrin
