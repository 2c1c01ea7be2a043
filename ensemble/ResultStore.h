// SPDX-License-Identifier: GPL-3.0-or-later
// The members' results of an ensemble as its record files in results/ hold them: a few files, one
// per worker process, each a run of appended records. A record counts only when it is whole,
// checked and this member's of this ensemble; any other is refused with its reason, and the
// member stays missing so that a run does it again.
#pragma once

#include "ensemble/MemberResult.h"
#include "ensemble/RecordScan.h"
#include "ensemble/ResultRecord.h"
#include "ensemble/UnitDesign.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class ResultStore {
public:
    // The store of the folder at `folder`; `design` holds the members' parameter values and
    // `identity` the rest of what a record must say. Nothing is read before the first question.
    ResultStore(std::string folder, RecordIdentity identity, std::shared_ptr<const UnitDesign> design);
    ~ResultStore();
    ResultStore(const ResultStore&) = delete;
    ResultStore& operator=(const ResultStore&) = delete;

    // Reads what was appended since the last look, and the files that came. Returns the members
    // whose first accepted record came in, in order. Throws EFileError when results/ is there
    // but is no folder or cannot be listed.
    std::vector<std::size_t> refresh();

    std::size_t memberCount() const { return mHeads.size(); }
    // The head of the member's accepted record (members count from 1), or nothing.
    const std::optional<MemberHead>& head(std::size_t member);
    // The whole result, its series checked; a member whose series fail their check is refused
    // from then on, and nothing is returned.
    std::optional<MemberResult> result(std::size_t member);
    // The series numbered `index` and the times when `withTimes`, of a checked record.
    std::optional<MemberSeries> series(std::size_t member, std::size_t index, bool withTimes);
    // True when the member's record is accepted, its series checked too.
    bool complete(std::size_t member);
    // The member's record as it is stored, or an empty text.
    std::string recordText(std::size_t member);

    // Why records of members still missing were refused, by member.
    const std::map<std::size_t, std::string>& refusals() const { return mRefusals; }
    // What in results/ is not read: files that are not records, and damage no member can be named for.
    const std::vector<std::string>& problems() const { return mProblems; }

    // Leftovers of killed processes: temporary files in the folder and in results/, and record
    // files cut short by a process of this machine that is gone.
    std::vector<std::string> leftovers();
    // Removes the leftovers that running members leaves: the temporary results of processes of
    // this machine that are gone, and the cut-short tails of their record files.
    void removeOwnLeftovers();

private:
    struct RecordFile;
    struct Location {
        std::uint32_t file = 0;
        std::uint64_t start = 0;        // the record's frame line
        std::uint64_t seriesOffset = 0; // its series part
        std::uint64_t seriesBytes = 0;
        std::string seriesChecksum;
        bool seriesChecked = false;
    };

    void readOnce();
    void listFiles();
    void readFile(std::uint32_t index, std::vector<std::size_t>& arrived);
    void refuse(std::size_t member, std::string reason);
    void refuseSeries(std::size_t member, const std::string& reason);
    bool readSeries(std::size_t member, std::string& bytes);
    RecordSource& source(std::uint32_t file);
    std::string resultsPath() const;

    std::string mFolder;
    RecordIdentity mIdentity;
    std::shared_ptr<const UnitDesign> mDesign;
    bool mRead = false;
    std::vector<std::unique_ptr<RecordFile>> mFiles;
    std::map<std::string, bool> mSeen; // every name in results/ looked at, true for record files
    std::vector<std::optional<MemberHead>> mHeads;
    std::vector<Location> mLocations;
    std::map<std::size_t, std::string> mRefusals;
    std::vector<std::string> mProblems;
};

// The name of a record file this process appends to: HOST-PID-N.rec, N from 0 up to the first
// name not taken.
std::string recordFileName(const std::string& host, long pid, unsigned attempt);

} // namespace kestrin
