// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Ostrel's command line.
#include "programs/OstrelStartFiles.h"

#include "programs/StartFileRoles.h"

namespace kestrin {

// Sorts the start arguments into parameter, driver and output file, first by extension and then by
// position. An argument with more than a lone dash at its start is refused as an option, so --help
// and --version have to be answered before this is called. The fallback can rely on empty roles,
// because assignByExtension stores nothing when it returns false.
OstrelStartFiles parseOstrelArguments(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments)
        if (argument.starts_with("-") && argument.size() > 1)
            throw UsageError("Unknown option " + argument + ".");
    OstrelStartFiles files;
    // The order serves both ways of naming: it matches the extensions passed below and the
    // positions on the command line.
    std::string* const roles[] = {&files.paramFile, &files.driverFile, &files.outputFile};
    if (assignByExtension(arguments, {".par", ".drr", ".out"}, roles))
        return files;
    // Here "run.txt met.txt" gives a parameter and a driver file, while a single "run.txt" is
    // refused, as its role cannot be told.
    if (arguments.size() == 2 || arguments.size() == 3) {
        for (std::size_t i = 0; i < arguments.size(); ++i)
            *roles[i] = arguments[i];
        return files;
    }
    throw UsageError("Name the parameter and the driver file (and the output file), in this order, or "
                     "files ending in .par, .drr and .out, one of each at most.");
}

std::string ostrelUsageText()
{
    return "Usage: ostrel [FILE.par FILE.drr [OUTPUT]]\n"
           "  or:  ostrel [FILE.par] [FILE.drr] [FILE.out]\n"
           "\n"
           "Opens the interactive runner of the Kestrin Tovara model with the parameter file read,\n"
           "and the driver and output files named. With a driver file the stop time is set to its\n"
           "last record. Files named by their extensions may come in any order, as a file manager\n"
           "passes them; a parameter or driver file that does not exist is created once you agree.\n"
           "\n"
           "  --help                 show this help\n"
           "  --version              show the version of the program and of the model\n";
}

} // namespace kestrin
