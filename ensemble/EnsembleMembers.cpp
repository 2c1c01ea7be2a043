// SPDX-License-Identifier: GPL-3.0-or-later
// Following an ensemble's members as they finish.
#include "ensemble/EnsembleMembers.h"

#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/ResultStore.h"

namespace kestrin {

EnsembleMembers::EnsembleMembers(const EnsembleFolder& folder) : mFolder(&folder), mHeads(folder.memberCount())
{
    mProgress.missing = mHeads.size();
}

std::vector<std::size_t> EnsembleMembers::refresh()
{
    ResultStore& results = mFolder->results();
    results.refresh();
    // Every member still missing here is looked up: the store may have been read by another
    // follower of the same folder.
    std::vector<std::size_t> arrived;
    for (std::size_t m = 1; m <= mHeads.size(); ++m) {
        std::optional<MemberHead>& head = mHeads[m - 1];
        if (head || !results.head(m))
            continue; // a record, once accepted, is never rewritten
        head = results.head(m);
        arrived.push_back(m);
        --mProgress.missing;
        ++(head->ok ? mProgress.done : mProgress.failed);
    }
    return arrived;
}

const std::map<std::size_t, std::string>& EnsembleMembers::unreadable() const
{
    return mFolder->results().refusals();
}

const std::vector<std::string>& EnsembleMembers::problems() const
{
    return mFolder->results().problems();
}

std::vector<std::string> EnsembleMembers::failureLines() const
{
    std::vector<std::string> messages;
    for (const std::optional<MemberHead>& head : mHeads)
        if (head && !head->ok)
            messages.push_back(head->message);
    return groupedFailures(messages);
}

} // namespace kestrin
