// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble's cluster engines: Slurm job arrays and GNU parallel. Both run slices of the
// members with `ostrel-ensemble run`, so results are the same as on one machine.
#pragma once

#include "ensemble/EnsembleFolder.h"
#include "programs/EnsembleCommandLine.h"

namespace kestrin {

// Writes the folder's slurm/array.sh and slurm/gather.sh and, with --submit, submits them.
// Returns the program's exit status.
int runOnSlurm(const EnsembleSlurmLine& line, const EnsembleFolder& folder);

// GNU parallel's options of the line, each word quoted, each with a blank before it.
std::string gnuParallelOptions(const EnsembleParallelLine& line);

// Writes the folder's parallel/slices.txt and prints the GNU parallel command that runs them.
int printParallelCommand(const EnsembleParallelLine& line, const EnsembleFolder& folder);

} // namespace kestrin
