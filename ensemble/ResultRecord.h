// SPDX-License-Identifier: GPL-3.0-or-later
// One member's result as a record appended to a worker's record file: who it is (the member, the
// ensemble's fingerprint, the member's parameter values), its head, its series, and checksums
// that let a reader take it only when it is whole and unchanged.
#pragma once

#include "ensemble/MemberResult.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// What a record must say to be one of this ensemble's.
struct RecordIdentity {
    std::string fingerprint;  // of the set-up and the design
    std::size_t members = 0;  // numbered 1 to members
    std::size_t measures = 0;
    std::size_t series = 0;
    // The members' parameter values, a row per member; each record must repeat its own.
    std::span<const double> values;
    std::size_t columns = 0;
};

// The record of `member`: a frame line "record HEAD SERIES" with the byte counts of the head and
// of the series, the head (member, ensemble, values, status, stop, message, measures, the series'
// checksum, then the checksum of the frame and the head), then the times and series. The same
// result gives the same bytes, whoever runs it.
std::string formatResultRecord(std::size_t member, std::string_view fingerprint, std::span<const double> values,
                               const MemberResult& result);

// Where a record's parts lie, from the start of its frame line.
struct RecordFrame {
    std::size_t frameBytes = 0;
    std::size_t headBytes = 0;
    std::size_t seriesBytes = 0;
    std::size_t size() const { return frameBytes + headBytes + seriesBytes; }
};

enum class FrameReading {
    Read,       // the frame line is whole and well formed
    Incomplete, // the bytes end before the frame line does: a record still being written or cut short
    Damaged,    // not a frame line
};

// The frame line at the start of `bytes`.
FrameReading readRecordFrame(std::string_view bytes, RecordFrame& frame);

// A record's head as read and checked.
struct RecordHead {
    std::size_t member = 0;
    bool checksumMatches = false; // the frame and head are as written: their byte counts can be trusted
    MemberHead head;
    std::string seriesChecksum;
};

// Reads and checks the head in `frameAndHead` (the frame line and the head, frame.headBytes of
// it). Returns the reason the record is refused, or nothing; `head.member` is set as soon as the
// member's number is read, so that a refusal can be told of the member it claims to be.
std::optional<std::string> readRecordHead(std::string_view frameAndHead, const RecordFrame& frame,
                                          const RecordIdentity& identity, RecordHead& head);

// Checks the series part of a record whose head was accepted against its checksum and its shape:
// the times and one line per series, each as long as the times. Returns the reason it is
// refused, or nothing. Its numbers are read as they are asked for.
std::optional<std::string> checkRecordSeries(std::string_view series, const RecordHead& head,
                                             const RecordIdentity& identity);

// Reads the series part of a record whose head was accepted, checked as checkRecordSeries does and
// every number read. Returns the reason it is refused, or nothing.
std::optional<std::string> readRecordSeries(std::string_view series, const RecordHead& head,
                                            const RecordIdentity& identity, MemberResult& result);

// The times (when `withTimes`) and the series numbered `index` of a series part already checked;
// nothing when one of their numbers is not one.
std::optional<MemberSeries> seriesOfRecord(std::string_view series, std::size_t index, bool withTimes);

} // namespace kestrin
