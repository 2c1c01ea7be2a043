// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a failed run.
#include "engine/RunFailureReport.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

namespace kestrin {

std::string timeWithUnit(double time)
{
    std::string text = G15(time).str();
    // Without a unit the number stands alone: 5 gives "5", not "5 ()".
    if (!ModelDef.timeunit.empty())
        text += " (" + ModelDef.timeunit + ")";
    return text;
}

std::string runFailureReport(std::string_view message, double stoppedAt, std::string_view runName)
{
    std::string report(message);
    report += "\nThe run ";
    // The name goes in with its own "of " and trailing space, so an empty one leaves no gap: "The
    // run stopped at time 5."
    if (!runName.empty()) {
        report += "of ";
        report += runName;
        report += ' ';
    }
    report += "stopped at time ";
    report += timeWithUnit(stoppedAt);
    report += '.';
    return report;
}

} // namespace kestrin
