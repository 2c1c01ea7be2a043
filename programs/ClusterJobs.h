// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands that take an ensemble or a fit to a cluster share: the absolute names the
// nodes run and read by, the scripts they write, and a job's submission to sbatch.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// This program, by an absolute name the cluster's jobs can run.
std::string thisProgram();

// `path` by an absolute name without a trailing '/', as the nodes see it on the shared file system.
std::string absolutePath(const std::string& path);

// Writes the script beside and renames it into place, runnable by its owner and group.
void writeScript(const std::string& path, const std::string& text);

// sbatch --parsable with the arguments; the job's id, or std::runtime_error with what sbatch said.
std::string submitted(std::vector<std::string> arguments);

} // namespace kestrin
