// Following an ensemble's members as they finish.
#include "ensemble/EnsembleMembers.h"

#include "ensemble/EnsembleAnalysis.h"
#include "files/FileError.h"

namespace kestrin {

EnsembleMembers::EnsembleMembers(std::string path, std::size_t count) : mPath(std::move(path)), mHeads(count)
{
    mProgress.missing = count;
}

std::vector<std::size_t> EnsembleMembers::refresh()
{
    std::vector<std::size_t> arrived;
    for (std::size_t m = 1; m <= mHeads.size(); ++m) {
        std::optional<MemberHead>& head = mHeads[m - 1];
        if (head)
            continue; // a result, once whole, is never rewritten
        try {
            head = loadMemberHead(mPath, m);
            mUnreadable.erase(m);
        } catch (const EFileError& error) {
            // One bad file must not hide the results after it.
            mUnreadable[m] = error.what();
        }
        if (!head)
            continue;
        arrived.push_back(m);
        --mProgress.missing;
        ++(head->ok ? mProgress.done : mProgress.failed);
    }
    return arrived;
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
