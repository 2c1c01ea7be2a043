// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the main window can offer a run.
#include "ui/runner/RunReadiness.h"

#include <vector>

namespace kestrin {

// Builds the user's message from what is absent, file names first and then the time range; ready
// relies on it being empty when nothing is wrong.
std::string RunReadiness::whatIsMissing(const RunSetting& setting)
{
    std::vector<std::string> missing;
    if (setting.paramFile.empty())
        missing.push_back("a parameter file");
    if (setting.driverFile.empty())
        missing.push_back("a driver file");
    if (setting.outputFile.empty())
        missing.push_back("an output file");
    std::string text;
    if (!missing.empty()) {
        text = "Name " + missing.front();
        // All three absent gives "Name a parameter file, a driver file and an output file."
        for (std::size_t i = 1; i < missing.size(); ++i)
            text += (i + 1 == missing.size() ? " and " : ", ") + missing[i];
        text += ".";
    }
    // Negated so that a NaN time is refused too.
    if (!(setting.stopTime > setting.startTime)) {
        if (!text.empty())
            text += " ";
        text += "The stop time must be greater than the start time.";
    }
    return text;
}

} // namespace kestrin
