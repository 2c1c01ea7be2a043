// SPDX-License-Identifier: GPL-3.0-or-later
// Makes an ensemble's folder from the user's choices, the same from the command line and from
// the window: everything is checked before anything is written.
#pragma once

#include "ensemble/EnsembleSetup.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrin {

struct EnsembleRequest {
    std::string folder;
    std::string paramFile;
    std::string driverFile;
    double startTime = 0.0; // the run options' start and stop, which the measures' days must lie in
    double stopTime = 0.0;
    std::string rangesText; // the ranges, as a ranges file holds them
    std::string rangesName; // what their errors name: the ranges file, or the option that made them
    // Above 0: no ranges text; every parameter within this fraction of its value in the parameter file.
    double varyAllFraction = 0.0;
    EnsembleSetup setup; // with the run options but the files, as ostrel-cli's options
};

struct CreatedEnsemble {
    std::size_t members = 0;
    int factors = 0;
    std::size_t parameters = 0;
    std::uintmax_t bytes = 0; // about what the folder takes once every member has run
};

// The fewest base points (Sobol'), trajectories (Morris) and members (lhs, mc) whose estimators
// give a number: a variance, or a standard deviation of elementary effects, needs more than one.
inline constexpr std::size_t kFewestBaseSamples = 4;
inline constexpr std::size_t kFewestTrajectories = 2;
inline constexpr std::size_t kFewestRandomMembers = 2;

// The ensemble the request makes, without making it: its members, factors and parameters, and
// about how many bytes its folder takes with every result (`outputLines` lines a member, for its
// series). Throws std::runtime_error for a size too small for the method's estimators, for more
// members than a design can hold in this machine's memory, and for a folder that would not fit
// the free space where it goes; and as createEnsembleFolder for the files.
CreatedEnsemble planEnsemble(const EnsembleRequest& request, std::size_t outputLines);

// `bytes` as people read a size: "12.3 MB".
std::string sizeText(std::uintmax_t bytes);

// Refuses, before writing anything, a driver file that does not exist, a parameter file that
// does not read, ranges that do not parse (or unbounded ones for Morris), a measure or series
// that names no variable or a measure day outside the run, and a folder that is not empty;
// then writes the folder: copies of the parameter and driver files, ranges.txt, design.txt
// and, last, ensemble.txt with their checksums. The model must be started; its parameters are
// not touched. Throws std::runtime_error (EFileError for a file, std::invalid_argument for a
// measure) with a message naming what is wrong.
CreatedEnsemble createEnsembleFolder(const EnsembleRequest& request);

} // namespace kestrin
