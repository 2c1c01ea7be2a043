// SPDX-License-Identifier: GPL-3.0-or-later
// A fit on a cluster's engines: on Slurm one job of as many CPUs as the generation's evaluations,
// which resubmits itself at its time limit until the fit ends, and where its jobs stand; on GNU
// parallel a loop over the generations.
#pragma once

#include <string>

namespace kestrin {

class FitFolder;
struct EnsembleParallelLine;
struct EnsembleSlurmLine;

// Writes the fit's slurm/fit.sh and, with --submit, submits it. `ended` is whether the fit has
// ended already. Returns the program's exit status; throws UsageError for a refused option.
int runFitOnSlurm(const EnsembleSlurmLine& line, const FitFolder& folder, bool ended);

// Where the fit's Slurm jobs stand, from slurm/jobs.txt and the queue; nothing when the fit has
// had no job. `folder` as the user gave it.
void printFitJobs(const std::string& folder);

// Prints the shell loop that runs the fit's generations one after another, each one's members
// on GNU parallel's jobs (here or on --sshlogin machines), until the fit ends. `ended` is whether
// the fit has ended already. Returns the program's exit status; throws UsageError for a refused option.
int printFitParallelCommand(const EnsembleParallelLine& line, const FitFolder& folder, bool ended);

} // namespace kestrin
