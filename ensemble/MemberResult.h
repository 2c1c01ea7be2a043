// SPDX-License-Identifier: GPL-3.0-or-later
// What one member of an ensemble gave: its status, its message and stop time when it failed,
// its measures and its chosen series; stored as a record of the folder's record files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class EnsembleFolder;

struct MemberResult {
    bool ok = true;
    std::string message; // the model's error for a failed member
    double stopTime = 0.0;
    std::vector<double> measures;
    std::vector<double> times;
    std::vector<std::vector<double>> series;
};

// What a member's result says before its series: enough for a table of members and for the
// indices, read without the series that make up most of the record.
struct MemberHead {
    bool ok = true;
    std::string message;
    double stopTime = 0.0;
    std::vector<double> measures;
};

// One chosen series of a member's result, with the output lines' times.
struct MemberSeries {
    bool ok = true;
    std::vector<double> times;
    std::vector<double> values; // empty when the result holds no such series
};

// The member's whole result (members count from 1), its series checked; nothing when the member
// has no accepted record (none yet, or every one refused: see ResultStore::refusals).
std::optional<MemberResult> loadMemberResult(const EnsembleFolder& folder, std::size_t member);

// The head of the member's accepted record, read without its series; nothing when there is none.
std::optional<MemberHead> loadMemberHead(const EnsembleFolder& folder, std::size_t member);

// The series numbered `series` (from 0, in the set-up's order) of the member's result, and its
// times when `withTimes` (members that ran to their end share them). Nothing when the member has
// no accepted record, or its series fail their check.
std::optional<MemberSeries> loadMemberSeries(const EnsembleFolder& folder, std::size_t member, std::size_t series,
                                             bool withTimes = true);

// True when the member's record is accepted and its series checked: a run need not do it again.
bool hasCompleteResult(const EnsembleFolder& folder, std::size_t member);

// The shortest text that reads back to `value`; "nan" for a value that is not a number.
std::string shortestText(double value);

} // namespace kestrin
