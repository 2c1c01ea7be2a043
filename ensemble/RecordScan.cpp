// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a record file's records in turn.
#include "ensemble/RecordScan.h"

#include "files/FileError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {

namespace {

// Enough for the frame and the head of a record but for a long message, which reads the rest.
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kSearchBytes = 1 << 16;
constexpr std::string_view kNextFrame = "\nrecord ";

// The start of the first frame line after `from` (a line that opens with "record "), or the end.
std::uint64_t nextFrame(RecordSource& source, std::uint64_t from, std::uint64_t size)
{
    for (std::uint64_t at = from; at < size; at += kSearchBytes) {
        const std::string bytes = source.read(at, kSearchBytes + kNextFrame.size());
        const std::size_t found = bytes.find(kNextFrame);
        if (found != std::string::npos)
            return at + found + 1;
    }
    return size;
}

// The member a record cut short names, when its head got as far as that; 0 otherwise.
std::size_t memberOf(std::string_view head)
{
    constexpr std::string_view key = "member ";
    std::size_t member = 0;
    if (head.substr(0, std::min(head.size(), key.size())) != key)
        return 0;
    const std::size_t end = head.find('\n');
    if (end == std::string_view::npos)
        return 0;
    for (char c : head.substr(key.size(), end - key.size())) {
        if (c < '0' || c > '9' || member > 1'000'000'000'000)
            return 0;
        member = member * 10 + static_cast<std::size_t>(c - '0');
    }
    return member;
}

} // namespace

std::string TextRecordSource::read(std::uint64_t offset, std::size_t count)
{
    if (offset >= mText.size())
        return {};
    return std::string(mText.substr(static_cast<std::size_t>(offset), count));
}

std::uint64_t FileRecordSource::size()
{
    struct stat status {};
    if (::fstat(mFd, &status) != 0)
        throw systemFileError("Cannot read file", mName, errno);
    return static_cast<std::uint64_t>(status.st_size);
}

std::string FileRecordSource::read(std::uint64_t offset, std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(mFd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw systemFileError("Cannot read file", mName, errno);
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

ScanEnd scanRecords(RecordSource& source, std::uint64_t from, const RecordIdentity& identity,
                    const std::function<void(const ScannedRecord&)>& take)
{
    ScanEnd end;
    const std::uint64_t size = source.size();
    std::uint64_t offset = from;
    while (offset < size) {
        std::string bytes = source.read(offset, kHeadBytes);
        ScannedRecord record;
        record.start = offset;
        const FrameReading frame = readRecordFrame(bytes, record.frame);
        if (frame == FrameReading::Incomplete) {
            end.cutShort = true;
            break;
        }
        if (frame == FrameReading::Damaged) {
            const std::uint64_t next = nextFrame(source, offset + 1, size);
            end.damage.emplace_back(offset, std::to_string(next - offset) + " bytes that are no record");
            offset = next;
            continue;
        }
        const std::size_t headEnd = record.frame.frameBytes + record.frame.headBytes;
        if (record.frame.size() > size - offset) {
            end.cutShort = true;
            end.cutShortMember = memberOf(std::string_view(bytes).substr(record.frame.frameBytes));
            break;
        }
        if (bytes.size() < headEnd)
            bytes = source.read(offset, headEnd);
        bytes.resize(headEnd);
        record.refusal = readRecordHead(bytes, record.frame, identity, record.head);
        take(record);
        // Byte counts of a damaged record are not to be trusted: look for the next frame line.
        offset = record.head.checksumMatches ? offset + record.frame.size() : nextFrame(source, offset + 1, size);
    }
    end.offset = offset;
    return end;
}

} // namespace kestrin
