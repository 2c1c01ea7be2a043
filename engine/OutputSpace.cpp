// SPDX-License-Identifier: GPL-3.0-or-later
// Estimating a run's output and comparing it with the free space.
#include "engine/OutputSpace.h"

#include "files/AtomicFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace kestrin {

namespace {

// A size in bytes as people read it: 3 significant digits and a decimal unit.
std::string readableSize(double bytes)
{
    static constexpr const char* kUnits[] = {"bytes", "kB", "MB", "GB", "TB", "PB"};
    std::size_t unit = 0;
    while (bytes >= 1000.0 && unit + 1 < std::size(kUnits)) {
        bytes /= 1000.0;
        ++unit;
    }
    return formatGeneral(bytes, 3).str() + " " + kUnits[unit];
}

} // namespace

std::optional<double> estimatedOutputBytes()
{
    const TRunOptions& options = CurrentOptions;
    if (options.RunToSteadyState || options.OutputEndOfRunOnly || !(options.OutputTimeStep > 0))
        return std::nullopt;
    const double first = std::max(StartTime, options.OutputOffset);
    const double lines = std::max(0.0, std::floor((StopTime - first) / options.OutputTimeStep) + 2);
    const double columns = 1 + ModelDef.numdrive + ModelDef.numprocess;
    const double lineBytes = columns * (FieldWidth + 1) + 2;
    return (lines + (options.AppendOutput ? 0 : 2)) * lineBytes;
}

void refuseOutputThatCannotFit()
{
    const std::optional<double> needed = estimatedOutputBytes();
    if (!needed)
        return;
    // A device or a pipe (/dev/null, /dev/stdout) takes what it is given.
    struct stat output {};
    if (::stat(OutputFileName.c_str(), &output) == 0 && !S_ISREG(output.st_mode))
        return;
    std::filesystem::path folder = std::filesystem::path(linkTarget(OutputFileName)).parent_path();
    if (folder.empty())
        folder = ".";
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0)
        return; // no figure to compare with: the run goes on, and a full disk is reported as it comes
    const double available = static_cast<double>(space.f_bavail) * static_cast<double>(space.f_frsize);
    if (*needed <= available)
        return;
    throw EFileError("The output would take about " + readableSize(*needed) + ", but only " + readableSize(available)
                         + " are free where it is written. Choose a longer output interval, a shorter run or "
                           "another folder.",
                     OutputFileName);
}

} // namespace kestrin
