// Reading Dravik's command line.
#include "programs/DravikStartFiles.h"

namespace kestrin {

// Options are taken out wherever they stand and the remaining words are collected in order, so
// "--calset" may come before, between or after the three files. The number of files is checked
// once all the arguments are read.
DravikStartFiles parseDravikArguments(const std::vector<std::string>& arguments)
{
    DravikStartFiles files;
    std::vector<std::string> named;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            files.help = true;
        } else if (argument == "--calset") {
            if (i + 1 == arguments.size())
                throw UsageError("--calset needs the calibration set file.");
            // The index moves past the value, so the file name is not read again as an argument.
            // The name is taken as it stands, even with a leading hyphen, and a later --calset
            // replaces an earlier one.
            files.calSetFile = arguments[++i];
        } else if (argument.starts_with("-") && argument.size() > 1) {
            throw UsageError("Unknown option " + argument + ".");
        } else {
            named.push_back(argument);
        }
    }
    if (files.help)
        return files;
    // One, two or four names are refused; none is allowed, with or without a calibration set.
    if (!named.empty() && named.size() != 3)
        throw UsageError("Name the batch file, the measured data and the calibration log, all three, or none.");
    if (named.size() == 3) {
        files.batchFile = named[0];
        files.measuredFile = named[1];
        files.logFile = named[2];
    }
    return files;
}

std::string dravikUsageText()
{
    return "Usage: dravik [BATCH MEASURED LOG] [--calset SET]\n"
           "\n"
           "Opens the calibrator with the batch file, the measured data and the calibration log\n"
           "(the output file) named, and the calibration set file opened into the grid.\n";
}

} // namespace kestrin
