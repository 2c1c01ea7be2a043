// SPDX-License-Identifier: GPL-3.0-or-later
// Receives a run's output lines in place of its output file, for callers that keep a few
// values of each line rather than all of them.
#pragma once

namespace kestrin {

class OutputLineObserver {
public:
    virtual ~OutputLineObserver() = default;

    // One output line at `time`: the line's values are those of DriverArray, StateArray and
    // ProcessArray at the call.
    virtual void outputLine(double time) = 0;
};

} // namespace kestrin
