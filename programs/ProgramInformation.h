// SPDX-License-Identifier: GPL-3.0-or-later
// What every program answers to --version, and --help answered before a window program starts
// its toolkit, so that both work without a display (the manual pages are made from them).
#pragma once

#include <optional>
#include <string>

namespace kestrin {

// "PROGRAM VERSION (Kestrin Tovara model 6.4.4.3)" and a line end.
std::string versionText(const std::string& program);

// When the arguments hold --help (or -h) or --version, prints the usage or the version line
// and returns the exit status 0; otherwise nothing.
std::optional<int> answerInformationOption(int argc, char** argv, const std::string& program, const std::string& usage);

} // namespace kestrin
