// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line runner's arguments: parsing, checking and applying them to the model's settings.
#pragma once

#include "programs/ArgumentReader.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

struct CommandLine {
    std::string paramFile;
    std::string driverFile;
    std::string outputFile;
    double start = 0;
    double stop = 0;
    std::optional<double> timeStep;
    std::optional<double> discreteStep;
    std::optional<double> outputStep;
    std::optional<double> outputOffset;
    bool endOfRunOnly = false;
    bool append = false;
    std::optional<int> repeatDrivers;
    std::optional<int> resetStates;
    bool holdStates = false;
    std::optional<double> steadyStatePercent;
    std::optional<int> steadyPeriod;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Reads the arguments (without the program name). Throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Sets StartTime, StopTime, the file names and CurrentOptions from the command line, checking
// every value as the run options dialog does. A value given that the dialog would correct is
// refused: throws UsageError saying what is wrong with it. A default that the dialog would
// correct (the output time step after a new time step) is corrected; returns a sentence for
// each such correction. Nothing is read or written.
std::vector<std::string> applyCommandLine(const CommandLine& commandLine);

// Why the files named cannot serve the run, before anything is read or written: an input that is
// missing, a folder or not a regular file, an output folder that does not exist, or a file to
// append to that does not exist. Nothing when they can.
std::optional<std::string> refusedFile(const CommandLine& commandLine);

std::string usageText();

} // namespace kestrin
