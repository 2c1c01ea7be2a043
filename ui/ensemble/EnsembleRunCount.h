// SPDX-License-Identifier: GPL-3.0-or-later
// Counts how far a run of an ensemble's members has come from the records in its folder, as
// another process writes them: members done and failed, members a second and time left.
#pragma once

#include "ensemble/EnsembleFolder.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class EnsembleRunCount {
public:
    // `pending` are the members without a complete result as the run starts.
    EnsembleRunCount(EnsembleFolder folder, std::vector<std::size_t> pending);

    // Looks for the results of the members still pending; a finished one's head is read once,
    // for whether it failed.
    void poll();

    std::size_t total() const { return mTotal; }
    std::size_t done() const { return mDone; }
    std::size_t failed() const { return mFailed; }
    std::size_t finished() const { return mDone + mFailed; }
    std::size_t pending() const { return mPending.size(); }
    // The failed members' messages, in the order they were found.
    const std::vector<std::string>& failures() const { return mFailures; }

    // Members finished a second over `seconds` since the start, and the seconds the pending
    // ones will take at that rate; nothing before the first member finished.
    std::optional<double> rate(double seconds) const;
    std::optional<double> secondsLeft(double seconds) const;

private:
    EnsembleFolder mFolder;
    std::vector<std::size_t> mPending;
    std::size_t mTotal;
    std::size_t mDone = 0;
    std::size_t mFailed = 0;
    std::vector<std::string> mFailures;
};

} // namespace kestrin
