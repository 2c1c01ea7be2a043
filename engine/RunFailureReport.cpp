// The report of a failed run.
#include "engine/RunFailureReport.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

namespace kestrin {

std::string runFailureReport(std::string_view message, double stoppedAt, std::string_view runName)
{
    std::string report(message);
    report += "\nThe run ";
    if (!runName.empty()) {
        report += "of ";
        report += runName;
        report += ' ';
    }
    report += "stopped at time ";
    report += G15(stoppedAt).view();
    if (!ModelDef.timeunit.empty())
        report += " (" + ModelDef.timeunit + ")";
    report += '.';
    return report;
}

} // namespace kestrin
