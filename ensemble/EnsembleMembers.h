// SPDX-License-Identifier: GPL-3.0-or-later
// The members of an ensemble as far as they have finished: each one's result head, read once
// when its record appears, so a window that follows a running ensemble reads only what is new.
#pragma once

#include "ensemble/EnsembleFolder.h"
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
    // The members of the folder, which must outlive this; none read yet.
    explicit EnsembleMembers(const EnsembleFolder& folder);

    // Reads the records appended since the last look. Returns the members (numbered from 1)
    // whose results came in, in order. A record refused counts as missing, and its reason stands
    // in unreadable() until an accepted one comes. Throws EFileError when results/ cannot be read.
    std::vector<std::size_t> refresh();

    std::size_t count() const { return mHeads.size(); }
    // The member's head (numbered from 1), or nothing while it has no result.
    const std::optional<MemberHead>& head(std::size_t member) const { return mHeads.at(member - 1); }
    const std::vector<std::optional<MemberHead>>& heads() const { return mHeads; }
    const EnsembleProgress& progress() const { return mProgress; }

    // The failed members' messages, grouped and counted: "3 x message".
    std::vector<std::string> failureLines() const;

    // Why the records of members still missing were refused, by member.
    const std::map<std::size_t, std::string>& unreadable() const;
    // What in results/ no member can be named for: files that are no records, damaged bytes.
    const std::vector<std::string>& problems() const;

private:
    const EnsembleFolder* mFolder;
    std::vector<std::optional<MemberHead>> mHeads;
    EnsembleProgress mProgress;
};

} // namespace kestrin
