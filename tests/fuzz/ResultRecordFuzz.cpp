// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the reader of members' record files, fed as a shared file system may leave them:
// it ends, never reads past the end, accepts only records of the ensemble's members with finite
// measures for those that ran to their end, and reading the bytes in two looks, as a window
// following a running ensemble does, accepts the same records as one look.
#include "FuzzSupport.h"

#include "ensemble/RecordScan.h"
#include "ensemble/ResultRecord.h"
#include "files/FileError.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using namespace kestrin;

// Four members of one parameter, two measures and one series.
const double kValues[] = {0.5, 1, 1.5, 2};

RecordIdentity fuzzIdentity()
{
    RecordIdentity identity;
    identity.fingerprint = "00000000000000aa";
    identity.members = 4;
    identity.measures = 2;
    identity.series = 1;
    identity.values = kValues;
    identity.columns = 1;
    return identity;
}

// The accepted records by their start, each with its series read when they pass their check.
std::map<std::uint64_t, std::size_t> accepted(std::string_view text, std::uint64_t firstLook)
{
    const RecordIdentity identity = fuzzIdentity();
    std::map<std::uint64_t, std::size_t> members;
    const auto take = [&](const ScannedRecord& record) {
        fuzz::require(record.start + record.frame.size() <= text.size(), "a record read lies within the bytes");
        if (record.refusal)
            return;
        fuzz::require(record.head.member >= 1 && record.head.member <= identity.members, "accepted members are the ensemble's");
        fuzz::require(record.head.head.measures.size() == identity.measures, "accepted records hold every measure");
        for (double value : record.head.head.measures)
            fuzz::require(!record.head.head.ok || std::isfinite(value), "a member that ran to its end has finite measures");
        members[record.start] = record.head.member;
        MemberResult result;
        const std::string_view series = text.substr(record.start + record.frame.frameBytes + record.frame.headBytes,
                                                    record.frame.seriesBytes);
        const bool read = !readRecordSeries(series, record.head, identity, result);
        fuzz::require(!read || !checkRecordSeries(series, record.head, identity), "a series read whole passes its check");
        if (read) {
            fuzz::require(result.series.size() == identity.series, "a checked result holds every series");
            for (const auto& values : result.series)
                fuzz::require(values.size() == result.times.size(), "each series has a value per output line");
            const std::optional<MemberSeries> one = seriesOfRecord(series, 0, true);
            fuzz::require(one && one->times == result.times && one->values.size() == result.series[0].size(),
                          "one series read alone is the one read with the others");
        }
    };
    std::uint64_t offset = 0;
    if (firstLook < text.size()) {
        TextRecordSource part(text.substr(0, firstLook));
        const ScanEnd end = scanRecords(part, 0, identity, take);
        fuzz::require(end.offset <= firstLook, "a look ends within what it read");
        offset = end.offset;
    }
    TextRecordSource whole(text);
    const ScanEnd end = scanRecords(whole, offset, identity, take);
    fuzz::require(end.offset <= text.size(), "the scan ends within the bytes");
    return members;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::asText(data, size);
    const std::map<std::uint64_t, std::size_t> once = accepted(text, text.size());
    // A first look that ended in the middle of a record sees the record whole at the next.
    const std::uint64_t cut = size / 2;
    const std::map<std::uint64_t, std::size_t> twice = accepted(text, cut);
    // Damaged bytes are skipped by a search for the next frame line, which a first look can cut
    // short: the promise holds where nothing is damaged.
    bool clean = true;
    TextRecordSource whole(text);
    const ScanEnd end = scanRecords(whole, 0, fuzzIdentity(),
                                    [&](const ScannedRecord& record) { clean = clean && record.head.checksumMatches; });
    if (clean && end.damage.empty())
        for (const auto& [start, member] : once)
            fuzz::require(twice.count(start) == 1 && twice.at(start) == member, "two looks accept what one look accepts");
    return 0;
}
