// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an ensemble's record files and following them as workers append.
#include "ensemble/ResultStore.h"

#include "ensemble/HostProcesses.h"
#include "files/FileError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {

namespace {

constexpr std::string_view kRecordSuffix = ".rec";

// Record files kept open for their series; beyond this many, all are closed and reopened as read.
constexpr std::size_t kOpenFiles = 256;

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A name that write-beside-then-rename gives a file while it is written.
bool isTemporaryName(std::string_view name)
{
    return name.find(".writing") != std::string_view::npos || name.find(".tmp") != std::string_view::npos;
}

// The process of this machine that a file's name says wrote it, when that is known.
std::optional<long> writerOnThisHost(std::string_view name)
{
    // HOST-PID-N.rec, or a temporary NAME.writing-PID of a result of one file per member.
    const std::size_t writing = name.rfind(".writing-");
    std::string_view pid;
    if (writing != std::string_view::npos) {
        // Skips the 9 characters of ".writing-": "5.writing-812" gives "812".
        pid = name.substr(writing + 9);
    } else {
        // Taken apart from the right, since a host's name may hold dashes itself:
        // "node-a-812-0.rec" gives the host "node-a" and the process 812. The min keeps a name
        // shorter than the suffix from wrapping the length.
        const std::string_view stem = name.substr(0, name.size() - std::min(name.size(), kRecordSuffix.size()));
        const std::size_t last = stem.rfind('-');
        // A dash at position 0 leaves nothing before it to search, and last - 1 would wrap around.
        if (last == std::string_view::npos || last == 0)
            return std::nullopt;
        const std::size_t before = stem.rfind('-', last - 1);
        if (before == std::string_view::npos || stem.substr(0, before) != thisHostName())
            return std::nullopt;
        pid = stem.substr(before + 1, last - before - 1);
    }
    // Nine digits fit even a 32-bit long, so the conversion cannot overflow.
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::strtol(std::string(pid).c_str(), nullptr, 10);
}

} // namespace

// A record file and how far it has been read. Closing it gives up only the descriptor and the
// reader over it; the offset and the cut-short state stay, so source() can reopen it and scanning
// goes on where it stopped. The descriptor is owned here and closed by the destructor.
struct ResultStore::RecordFile {
    std::string name;
    std::string path;
    int fd = -1;
    std::optional<FileRecordSource> bytes; // over fd while it is open
    // Where the next scan starts. When cutShort is set, it is also where the unfinished record
    // begins, and so the length to which the file can be truncated.
    std::uint64_t offset = 0;
    bool cutShort = false;
    // 0 when the member could not be told.
    std::size_t cutShortMember = 0;

    ~RecordFile() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        bytes.reset();
    }
};

// writerOnThisHost takes this name apart again, so the order of the parts and the dashes must stay
// in step with it. Host "nodeA", process 812 and attempt 0 give "nodeA-812-0.rec".
std::string recordFileName(const std::string& host, long pid, unsigned attempt)
{
    return host + "-" + std::to_string(pid) + "-" + std::to_string(attempt) + std::string(kRecordSuffix);
}

// mHeads and mLocations are sized from mIdentity, not from the parameter that was moved from; this
// needs mIdentity to be declared before them in the class. The design is kept because
// identity.values is a span and owns nothing.
ResultStore::ResultStore(std::string folder, RecordIdentity identity, std::shared_ptr<const UnitDesign> design)
    : mFolder(std::move(folder)), mIdentity(std::move(identity)), mDesign(std::move(design)),
      mHeads(mIdentity.members), mLocations(mIdentity.members)
{
}

// Defined here because destroying mFiles needs the complete RecordFile, which the header only
// declares.
ResultStore::~ResultStore() = default;

std::string ResultStore::resultsPath() const
{
    return mFolder + "/results";
}

void ResultStore::readOnce()
{
    if (!mRead)
        refresh();
}

// Files keep their offsets between calls, so a second call scans only what was appended since. A
// member is listed at most once per call, because readFile passes over one that already has a
// head.
std::vector<std::size_t> ResultStore::refresh()
{
    mRead = true;
    listFiles();
    std::vector<std::size_t> arrived;
    // The index is stored in each Location; files are only ever added to mFiles, so it stays
    // valid.
    for (std::uint32_t f = 0; f < mFiles.size(); ++f)
        readFile(f, arrived);
    std::sort(arrived.begin(), arrived.end());
    return arrived;
}

void ResultStore::listFiles()
{
    const std::string results = resultsPath();
    struct stat status {};
    if (::stat(results.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return; // no member has finished
        throw systemFileError("Cannot read the results' folder", results, errno);
    }
    if (!S_ISDIR(status.st_mode))
        throw EFileError("The results' place is not a folder; the members' results cannot be read", results);
    DIR* listing = ::opendir(results.c_str());
    if (!listing)
        throw systemFileError("Cannot read the results' folder", results, errno);
    std::vector<std::string> names;
    // Names looked at before are skipped, so each problem with a name is reported once. A
    // temporary file that is renamed comes back as a new name and is looked at then.
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && mSeen.count(name) == 0)
            names.push_back(name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end()); // the same order, and so the same records taken, every time

    for (const std::string& name : names) {
        const std::string path = results + "/" + name;
        // Entered as false before any test, so that a name turned down below is still remembered.
        // Only a file that passes them all becomes true, and removeOwnLeftovers never unlinks a
        // name marked true in its first loop.
        mSeen[name] = false;
        if (isTemporaryName(name))
            continue; // a leftover, told as such
        if (!endsWith(name, kRecordSuffix)) {
            mProblems.push_back("results/" + name + ": not a record file; ignored");
            continue;
        }
        // Opened without waiting, so that a FIFO or a device in the results' place cannot hang a reader.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            mProblems.push_back(systemFileError("Cannot open file", path, errno).what());
            continue;
        }
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        ::close(fd); // opened again as read, no more than kOpenFiles at once
        if (!regular) {
            mProblems.push_back("results/" + name + ": not a regular file; ignored");
            continue;
        }
        mSeen[name] = true;
        auto file = std::make_unique<RecordFile>();
        file->name = name;
        file->path = path;
        mFiles.push_back(std::move(file));
    }
}

// Sorts a reason by what is known of the member. For a member in range that is still missing it
// becomes that member's refusal; for number 0 or one beyond the ensemble it goes to the problems;
// for a member that already has an accepted record it is dropped, since nothing needs to be run
// again.
void ResultStore::refuse(std::size_t member, std::string reason)
{
    if (member >= 1 && member <= mHeads.size() && !mHeads[member - 1])
        mRefusals.emplace(member, std::move(reason)); // the first reason found stands
    else if (member == 0 || member > mHeads.size())
        mProblems.push_back(std::move(reason));
}

void ResultStore::readFile(std::uint32_t index, std::vector<std::size_t>& arrived)
{
    RecordFile& file = *mFiles[index];
    RecordSource& bytes = source(index);
    const std::string where = "results/" + file.name + ", byte ";
    ScanEnd end;
    try {
        end = scanRecords(bytes, file.offset, mIdentity, [&](const ScannedRecord& record) {
            const std::size_t m = record.head.member;
            // A refused record may carry any member number, even 0, so it must be dealt with
            // before m - 1 is used as an index below.
            if (record.refusal) {
                refuse(m, where + std::to_string(record.start) + ": " + *record.refusal);
                return;
            }
            if (mHeads[m - 1])
                return; // overlapping slices give the same record: the first one read is taken
            mHeads[m - 1] = record.head.head;
            Location& location = mLocations[m - 1];
            location.file = index;
            location.start = record.start;
            // A record starting at byte 1000 with a frame line of 20 bytes and a head of 300 has
            // its series at byte 1320. The series are not read now; only their place and checksum
            // are kept until someone asks.
            location.seriesOffset = record.start + record.frame.frameBytes + record.frame.headBytes;
            location.seriesBytes = record.frame.seriesBytes;
            location.seriesChecksum = record.head.seriesChecksum;
            // An earlier record of this member may have been refused, perhaps as cut short; the
            // member is no longer missing, so that reason goes.
            mRefusals.erase(m);
            arrived.push_back(m);
        });
    } catch (const EFileError& error) {
        // Records the callback took before the error stay accepted.
        mProblems.push_back(error.what());
        file.offset = bytes.size(); // not read again
        return;
    }
    for (const auto& [offset, what] : end.damage)
        mProblems.push_back(where + std::to_string(offset) + ": " + what + "; skipped");
    file.offset = end.offset;
    // Set anew on each scan, so a record that was half written last time and is whole now clears
    // the mark.
    file.cutShort = end.cutShort;
    file.cutShortMember = end.cutShortMember;
    if (end.cutShort && end.cutShortMember != 0)
        refuse(end.cutShortMember, where + std::to_string(end.offset)
                                       + ": cut short (its process was stopped while writing it, or is writing it now)");
}

// Opens the file if needed and returns its reader. The reference lasts only until the file is
// closed, which a later call for another file can cause, so callers use it at once.
RecordSource& ResultStore::source(std::uint32_t index)
{
    RecordFile& file = *mFiles[index];
    if (file.fd < 0) {
        std::size_t open = 0;
        for (const auto& other : mFiles)
            open += other->fd >= 0 ? 1 : 0;
        // Done before opening, so the count never goes above kOpenFiles. Closing all of them needs
        // no record of which was used last.
        if (open >= kOpenFiles)
            for (const auto& other : mFiles)
                other->close();
        file.fd = ::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (file.fd < 0)
            throw systemFileError("Cannot open file", file.path, errno);
        file.bytes.emplace(file.fd, file.path);
    }
    return *file.bytes;
}

const std::optional<MemberHead>& ResultStore::head(std::size_t member)
{
    readOnce();
    // at() throws std::out_of_range for a member beyond the ensemble, and for 0 too, since 0 - 1
    // wraps to the largest index.
    return mHeads.at(member - 1);
}

// False means either that the member has no accepted record or that the file ended before the
// series did. Callers tell the two apart by looking at mHeads, and refuse the member only in the
// second case.
bool ResultStore::readSeries(std::size_t member, std::string& bytes)
{
    readOnce();
    if (!mHeads.at(member - 1))
        return false;
    const Location& location = mLocations[member - 1];
    bytes = source(location.file).read(location.seriesOffset, static_cast<std::size_t>(location.seriesBytes));
    return bytes.size() == location.seriesBytes;
}

std::optional<MemberResult> ResultStore::result(std::size_t member)
{
    std::string bytes;
    if (!readSeries(member, bytes)) {
        if (mHeads[member - 1])
            refuseSeries(member, "its series end early (the record file was cut short)");
        return std::nullopt;
    }
    Location& location = mLocations[member - 1];
    // Rebuilt from what the scan kept, so the head need not be read from the file again.
    RecordHead head;
    head.member = member;
    head.head = *mHeads[member - 1];
    head.seriesChecksum = location.seriesChecksum;
    MemberResult whole;
    if (const std::optional<std::string> refusal = readRecordSeries(bytes, head, mIdentity, whole)) {
        refuseSeries(member, *refusal);
        return std::nullopt;
    }
    // From here on, series() and complete() do not repeat the check.
    location.seriesChecked = true;
    return whole;
}

void ResultStore::refuseSeries(std::size_t member, const std::string& reason)
{
    const Location& location = mLocations[member - 1];
    // The head has to be cleared first: refuse() keeps a reason only for a member that is missing
    // and would drop this one otherwise. The file's offset is already past the record, so only a
    // record scanned later can fill the place again.
    mHeads[member - 1].reset();
    refuse(member, "results/" + mFiles[location.file]->name + ", byte " + std::to_string(location.start) + ": " + reason);
}

std::optional<MemberSeries> ResultStore::series(std::size_t member, std::size_t index, bool withTimes)
{
    std::string bytes;
    if (!readSeries(member, bytes)) {
        if (mHeads[member - 1])
            refuseSeries(member, "its series end early (the record file was cut short)");
        return std::nullopt;
    }
    Location& location = mLocations[member - 1];
    // The checksum and the shape are checked on the first request only; later ones still read the
    // bytes but parse just the line asked for, and the times if wanted.
    if (!location.seriesChecked) {
        RecordHead head;
        head.head = *mHeads[member - 1];
        head.seriesChecksum = location.seriesChecksum;
        if (const std::optional<std::string> refusal = checkRecordSeries(bytes, head, mIdentity)) {
            refuseSeries(member, *refusal);
            return std::nullopt;
        }
        location.seriesChecked = true;
    }
    std::optional<MemberSeries> series = seriesOfRecord(bytes, index, withTimes);
    if (!series) {
        refuseSeries(member, "a number of its series is not one");
        return std::nullopt;
    }
    series->ok = mHeads[member - 1]->ok;
    return series;
}

bool ResultStore::complete(std::size_t member)
{
    readOnce();
    if (!mHeads.at(member - 1))
        return false;
    // A record not yet checked is read in full through result(), which also refuses the member if
    // its series fail.
    return mLocations[member - 1].seriesChecked || result(member).has_value();
}

std::string ResultStore::recordText(std::size_t member)
{
    readOnce();
    if (!mHeads.at(member - 1))
        return {};
    const Location& location = mLocations[member - 1];
    // The length runs from the frame line to the end of the series: start 1000, series at 1320 and
    // 500 series bytes give 820.
    return source(location.file)
        .read(location.start, static_cast<std::size_t>(location.seriesOffset + location.seriesBytes - location.start));
}

std::vector<std::string> ResultStore::leftovers()
{
    readOnce();
    std::vector<std::string> found;
    for (const std::string& folder : {mFolder, resultsPath()}) {
        DIR* listing = ::opendir(folder.c_str());
        // A folder that cannot be opened is passed over, as results/ may not exist yet.
        if (!listing)
            continue;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing))
            if (isTemporaryName(entry->d_name))
                names.emplace_back(entry->d_name);
        ::closedir(listing);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            found.push_back((folder == mFolder ? "" : "results/") + name);
    }
    for (const auto& file : mFiles) {
        const std::optional<long> writer = writerOnThisHost(file->name);
        // While the writer still runs, or cannot be told from the name, the record may yet be
        // finished, so it is not listed. The temporary files above are listed without this test.
        if (file->cutShort && writer && processHasEnded(*writer))
            found.push_back("results/" + file->name + " (its last record, cut short, from byte "
                            + std::to_string(file->offset) + ")");
    }
    return found;
}

void ResultStore::removeOwnLeftovers()
{
    readOnce();
    for (const auto& [name, isRecordFile] : mSeen) {
        const std::optional<long> writer = writerOnThisHost(name);
        // Narrower than leftovers(): only names in results/ with ".writing-" and a process that
        // has ended are removed, while ".tmp" files and those in the ensemble's own folder stay.
        if (!isRecordFile && name.find(".writing-") != std::string::npos && writer && processHasEnded(*writer))
            ::unlink((resultsPath() + "/" + name).c_str());
    }
    for (const auto& file : mFiles) {
        const std::optional<long> writer = writerOnThisHost(file->name);
        if (!file->cutShort || !writer || !processHasEnded(*writer))
            continue;
        // No one appends to it any more: the records before the cut stay, the cut-short one goes.
        if (file->offset == 0) {
            ::unlink(file->path.c_str());
        } else if (::truncate(file->path.c_str(), static_cast<off_t>(file->offset)) != 0) {
            // The mark stays set, so leftovers() goes on listing the file.
            continue;
        }
        file->cutShort = false;
    }
}

} // namespace kestrin
