// SPDX-License-Identifier: GPL-3.0-or-later
// Counting a run's finished members from its folder.
#include "ui/ensemble/EnsembleRunCount.h"

#include "ensemble/MemberResult.h"
#include "ensemble/ResultStore.h"

#include <algorithm>
#include <exception>

namespace kestrin {

// mTotal is read from mPending, not from the parameter, which has been moved from by then; this
// relies on mPending being declared before mTotal. The total then stays fixed while poll() shrinks
// mPending, so done, failed and pending always add up to it.
EnsembleRunCount::EnsembleRunCount(EnsembleFolder folder, std::vector<std::size_t> pending)
    : mFolder(std::move(folder)), mPending(std::move(pending)), mTotal(mPending.size())
{
}

void EnsembleRunCount::poll()
{
    try {
        // When this throws, mPending is left as it was, so the next poll looks for the same
        // members again.
        mFolder.results().refresh();
    } catch (const std::exception& error) {
        mFailures.push_back(error.what()); // results/ itself cannot be read: the run will say why too
        return;
    }
    // remove_if calls the predicate exactly once for each member, which is what makes counting
    // inside it correct. With 3, 5 and 8 pending and only 5 finished well, mDone rises by 1 and 3
    // and 8 stay.
    const auto finished = std::remove_if(mPending.begin(), mPending.end(), [this](std::size_t member) {
        const std::optional<MemberHead> result = loadMemberHead(mFolder, member);
        if (!result)
            return false;
        if (result->ok) {
            ++mDone;
        } else {
            ++mFailed;
            mFailures.push_back(result->message);
        }
        return true;
    });
    mPending.erase(finished, mPending.end());
}

std::optional<double> EnsembleRunCount::rate(double seconds) const
{
    // This guard also protects secondsLeft() from dividing by zero. With 20 members finished in 40
    // seconds the rate is 0.5, and 30 pending ones give 60 seconds left.
    if (finished() == 0 || seconds <= 0)
        return std::nullopt;
    return static_cast<double>(finished()) / seconds;
}

std::optional<double> EnsembleRunCount::secondsLeft(double seconds) const
{
    const std::optional<double> perSecond = rate(seconds);
    if (!perSecond)
        return std::nullopt;
    return static_cast<double>(pending()) / *perSecond;
}

} // namespace kestrin
