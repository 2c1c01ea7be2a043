// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble plot: the ensemble window's charts drawn into files, without a display, by the
// program ostrel-ensemble-plot.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// `plot DIR [--out FOLDER] [--format png|svg|pdf]`, after the command's name; prints the files
// written and returns the exit status. Throws UsageError, and EFileError for unreadable files.
int plotEnsembleCommand(const std::vector<std::string>& arguments);

} // namespace kestrin
