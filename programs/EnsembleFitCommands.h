// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble's commands for a fit's folder: create, run, status and analyse.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

struct EnsembleAnalyseLine;
struct EnsembleParallelLine;
struct EnsembleRunLine;
struct EnsembleSlurmLine;

// Each returns the program's exit status; errors of the files are thrown.
int createFit(const std::vector<std::string>& arguments);
int runFit(const EnsembleRunLine& line);
int printFitStatus(const std::string& folder);
int analyseFitFolder(const EnsembleAnalyseLine& line);
// `slurm DIR` of a fit's folder.
int runFitOnSlurmCommand(const EnsembleSlurmLine& line);
// `parallel DIR` of a fit's folder.
int printFitParallelCommandFor(const EnsembleParallelLine& line);

} // namespace kestrin
