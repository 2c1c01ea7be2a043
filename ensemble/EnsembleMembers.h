// The members of an ensemble as far as they have finished: each one's result head, read once
// when its file appears, so a window that follows a running ensemble reads only what is new.
#pragma once

#include "ensemble/MemberResult.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

struct EnsembleProgress {
    std::size_t done = 0; // ran to the end
    std::size_t failed = 0;
    std::size_t missing = 0;
};

class EnsembleMembers {
public:
    // `count` members in the folder at `path`, none read yet.
    EnsembleMembers(std::string path, std::size_t count);

    // Reads the heads of the members that had no result at the last look. Returns the members
    // (numbered from 1) whose results came in, in order. A result that cannot be read counts as
    // missing, and its reason stands in unreadable() until it reads.
    std::vector<std::size_t> refresh();

    std::size_t count() const { return mHeads.size(); }
    // The member's head (numbered from 1), or nothing while it has no result.
    const std::optional<MemberHead>& head(std::size_t member) const { return mHeads.at(member - 1); }
    const std::vector<std::optional<MemberHead>>& heads() const { return mHeads; }
    const EnsembleProgress& progress() const { return mProgress; }

    // The failed members' messages, grouped and counted: "3 x message".
    std::vector<std::string> failureLines() const;

    // Why each result found at the last look could not be read, by member.
    const std::map<std::size_t, std::string>& unreadable() const { return mUnreadable; }

private:
    std::string mPath;
    std::vector<std::optional<MemberHead>> mHeads;
    EnsembleProgress mProgress;
    std::map<std::size_t, std::string> mUnreadable;
};

} // namespace kestrin
