// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the main window can offer a run: the three files named and a stop time after the
// start time.
#pragma once

#include <string>

namespace kestrin {

struct RunSetting {
    std::string paramFile;
    std::string driverFile;
    std::string outputFile;
    double startTime = 0;
    double stopTime = 0;
};

class RunReadiness {
public:
    // What keeps a run from starting, in words for the user; empty when nothing does.
    static std::string whatIsMissing(const RunSetting& setting);
    static bool ready(const RunSetting& setting) { return whatIsMissing(setting).empty(); }
};

} // namespace kestrin
