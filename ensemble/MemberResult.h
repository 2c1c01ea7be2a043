// What one member of an ensemble gave: its status, its message and stop time when it failed,
// its measures and its chosen series; stored in a file of its own, written whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct MemberResult {
    bool ok = true;
    std::string message; // the model's error for a failed member
    double stopTime = 0.0;
    std::vector<double> measures;
    std::vector<double> times;
    std::vector<std::vector<double>> series;
};

// What a member's result says before its series: enough for a table of members and for the
// indices, read without the series that make up most of the file.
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

// Every number with the fewest digits that read back to the same double.
std::string formatMemberResult(const MemberResult& result);
MemberResult parseMemberResult(std::string_view text, std::string_view fileName);

// results/0000042.txt in the ensemble's folder, for member 42 (members count from 1).
std::string memberResultPath(const std::string& folder, std::size_t member);

// Writes the result file whole (write, then rename), so a killed worker leaves none or all.
// Throws EFileError.
void storeMemberResult(const std::string& folder, std::size_t member, const MemberResult& result);

// The stored result, or nothing when the member has not finished (no file, or one cut short
// by a system crash, which a new run replaces).
std::optional<MemberResult> loadMemberResult(const std::string& folder, std::size_t member);

// The head of the stored result, read from the start of the file only; nothing when the
// member has not finished. Throws EFileError for a result that cannot be read.
std::optional<MemberHead> loadMemberHead(const std::string& folder, std::size_t member);

// The series numbered `series` (from 0, in the set-up's order) of the stored result, and its
// times when `withTimes` (members that ran to their end share them); the other series are
// skipped unread. Nothing when the member has not finished.
std::optional<MemberSeries> loadMemberSeries(const std::string& folder, std::size_t member, std::size_t series,
                                             bool withTimes = true);

// True when the member's result file is there and whole.
bool hasCompleteResult(const std::string& folder, std::size_t member);

// The shortest text that reads back to `value`; "nan" for a value that is not a number.
std::string shortestText(double value);

} // namespace kestrin
