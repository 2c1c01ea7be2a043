// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Dravik's command line.
#include "programs/DravikStartFiles.h"

#include "programs/StartFileRoles.h"

namespace kestrin {

// Sorts the start arguments into the calibrator's files in two passes. The first takes out
// --calset with its value, refuses other options and collects the remaining names; the second
// assigns those names by extension or, failing that, by position as batch, measured data and log.
// A lone "-" counts as a name.
DravikStartFiles parseDravikArguments(const std::vector<std::string>& arguments)
{
    DravikStartFiles files;
    std::vector<std::string> named;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--calset") {
            if (i + 1 == arguments.size())
                throw UsageError("--calset needs the calibration set file.");
            files.calSetFile = arguments[++i];
        } else if (argument.starts_with("-") && argument.size() > 1) {
            throw UsageError("Unknown option " + argument + ".");
        } else {
            named.push_back(argument);
        }
    }
    // A file manager passes the files opened in any order: their extensions say which is which.
    std::string namedSet;
    // Paired by index with the extensions in the call below, so both lists must keep the same
    // order. The set gets its own variable so that it can be compared with --calset.
    std::string* const roles[] = {&files.batchFile, &files.measuredFile, &files.logFile, &namedSet};
    // No names at all must be accepted here, because the count below would refuse a start without
    // files.
    if (assignByExtension(named, {".bch", ".dat", ".cal", ".cst"}, roles)) {
        // A set may come from --calset or from a .cst name, but not from both.
        if (!namedSet.empty() && !files.calSetFile.empty())
            throw UsageError("Name one calibration set.");
        if (!namedSet.empty())
            files.calSetFile = namedSet;
        return files;
    }
    if (named.size() != 3)
        throw UsageError("Name the batch file, the measured data and the calibration log, all three in this order, "
                         "or files ending in .bch, .dat, .cal and .cst, one of each at most.");
    files.batchFile = named[0];
    files.measuredFile = named[1];
    files.logFile = named[2];
    return files;
}

std::string dravikUsageText()
{
    return "Usage: dravik [BATCH MEASURED LOG] [--calset SET]\n"
           "  or:  dravik [FILE.bch] [FILE.dat] [FILE.cal] [FILE.cst]\n"
           "\n"
           "Opens the calibrator of the Kestrin Tovara model with the batch file, the measured data\n"
           "and the calibration log (the output file) named, and the calibration set file opened\n"
           "into the grid. Files named by their extensions may come in any order, as a file manager\n"
           "passes them.\n"
           "\n"
           "  --calset SET           open the calibration set file SET\n"
           "  --help                 show this help\n"
           "  --version              show the version of the program and of the model\n";
}

} // namespace kestrin
