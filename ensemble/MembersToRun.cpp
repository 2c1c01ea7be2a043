// SPDX-License-Identifier: GPL-3.0-or-later
// Loading an ensemble's folder for its members' runs.
#include "ensemble/MembersToRun.h"

#include "ensemble/MemberResult.h"

#include <filesystem>
#include <stdexcept>

namespace kestrin {

// Loads an ensemble's folder and picks the members that still need a run. The set-up file is
// looked for before load, so that a wrong path gets a message saying how to make a folder.
EnsembleFolder loadEnsembleFolder(const std::string& path)
{
    EnsembleFolder folder(path);
    if (!std::filesystem::exists(folder.setupFile()))
        throw std::runtime_error(path + ": not an ensemble folder (no ensemble.txt); make one with ostrel-ensemble create.");
    folder.load();
    return folder;
}

std::vector<std::size_t> missingMembers(const EnsembleFolder& folder, const std::vector<MemberSpan>& asked)
{
    std::vector<std::size_t> missing;
    // For a memberCount of 0 the span is 1-0, which the loop passes over. Spans that were asked
    // for are not checked against the count.
    const std::vector<MemberSpan> spans = asked.empty() ? std::vector<MemberSpan>{{1, folder.memberCount()}} : asked;
    for (const MemberSpan& span : spans)
        for (std::size_t m = span.first; m <= span.last; ++m)
            if (!hasCompleteResult(folder, m))
                missing.push_back(m);
    return missing;
}

} // namespace kestrin
