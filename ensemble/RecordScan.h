// SPDX-License-Identifier: GPL-3.0-or-later
// Walking the records of one record file from an offset: each whole record read and checked, a
// record cut short at the end left for a later look, and damaged bytes skipped to the next record.
#pragma once

#include "ensemble/ResultRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

// Bytes read at offsets: a record file, or a text in memory.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    virtual std::uint64_t size() = 0;
    // Up to `count` bytes from `offset`, fewer at the end. Throws EFileError when they cannot be read.
    virtual std::string read(std::uint64_t offset, std::size_t count) = 0;
};

class TextRecordSource : public RecordSource {
public:
    explicit TextRecordSource(std::string_view text) : mText(text) {}
    std::uint64_t size() override { return mText.size(); }
    std::string read(std::uint64_t offset, std::size_t count) override;

private:
    std::string_view mText;
};

// An open file, read with pread; the descriptor stays the caller's.
class FileRecordSource : public RecordSource {
public:
    FileRecordSource(int fd, std::string name) : mFd(fd), mName(std::move(name)) {}
    std::uint64_t size() override;
    std::string read(std::uint64_t offset, std::size_t count) override;

private:
    int mFd;
    std::string mName;
};

struct ScannedRecord {
    std::uint64_t start = 0; // of its frame line
    RecordFrame frame;
    RecordHead head;                  // head.member is 0 when not even the member could be read
    std::optional<std::string> refusal; // nothing for an accepted record
};

struct ScanEnd {
    std::uint64_t offset = 0; // where the next look starts: the end of the last whole record read
    bool cutShort = false;    // the bytes from `offset` on are a record not yet whole
    std::size_t cutShortMember = 0; // the member that record names, 0 when unknown
    std::vector<std::pair<std::uint64_t, std::string>> damage; // offsets of bytes that are no record
};

// Reads the records from `from` to the end of `source`, handing each to `take`.
ScanEnd scanRecords(RecordSource& source, std::uint64_t from, const RecordIdentity& identity,
                    const std::function<void(const ScannedRecord&)>& take);

} // namespace kestrin
