// SPDX-License-Identifier: GPL-3.0-or-later
// Runs another program with its arguments as given (no shell between), waits for it, and keeps
// what it printed: how ostrel-ensemble talks to the cluster's commands.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

struct ChildOutcome {
    bool started = false; // false: the program was not found or could not be run
    int exitStatus = -1;  // 128 + the signal for a program that was killed
    std::string output;
    std::string errors;
};

// `command` is the program (looked up on PATH) and its arguments.
ChildOutcome runChild(const std::vector<std::string>& command);

// True when `program` is an executable file on PATH.
bool onPath(const std::string& program);

} // namespace kestrin
