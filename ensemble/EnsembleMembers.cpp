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
    std::vector<std::size_t> arrived;
    for (std::size_t m : results.refresh()) {
        std::optional<MemberHead>& head = mHeads[m - 1];
        if (head)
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
