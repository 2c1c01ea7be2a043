// SPDX-License-Identifier: GPL-3.0-or-later
// The run options in force as ostrel-cli's options, as an ensemble's set-up keeps them: what the
// main window's options are when an ensemble is made from it.
#pragma once

#include "model/RunOptions.h"

#include <string>
#include <vector>

namespace kestrin {

// --start and --stop, then an option for each value that is not the start-up default, in the
// order of ostrel-cli's usage; the files are left out. Read back by ostrel-cli, they give the
// same options.
std::vector<std::string> runOptionArguments(const TRunOptions& options, double startTime, double stopTime);

} // namespace kestrin
