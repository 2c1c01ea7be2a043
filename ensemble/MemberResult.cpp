// The file of one member's result.
#include "ensemble/MemberResult.h"

#include "ensemble/BlankWords.h"
#include "files/FileError.h"
#include "files/TextReader.h"
#include "files/FileText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {

namespace {

void appendNumbers(std::string& text, std::string_view key, const std::vector<double>& values)
{
    text += key;
    for (double v : values)
        text.append(" ").append(shortestText(v));
    text += '\n';
}

std::vector<double> parseNumbers(std::string_view text, std::string_view fileName, int line)
{
    std::vector<double> values;
    forEachWord(text, [&](std::string_view word, std::size_t start) {
        double value = 0;
        if (word == "nan") {
            value = std::numeric_limits<double>::quiet_NaN();
        } else {
            const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
            if (error != std::errc() || stop != word.data() + word.size())
                throw EFileError(kInvalidNumber, fileName, line, static_cast<int>(start) + 1, word);
        }
        values.push_back(value);
    });
    return values;
}


// Walks the entries of a result's text, one a line, handing each key, the text after it and its
// line number to `take`, which returns false to stop there. True when the closing entry was met.
template <typename Take>
bool walkEntries(std::string_view text, std::string_view fileName, Take take)
{
    int lineNumber = 0;
    TextReader reader(text);
    while (!reader.atEnd()) {
        const std::string_view line = reader.readLine();
        ++lineNumber;
        const std::size_t blank = std::min(line.find(' '), line.size());
        const std::string_view key = line.substr(0, blank);
        const std::string_view value = line.substr(std::min(blank + 1, line.size()));
        if (key == "end")
            return true;
        if (key != "status" && key != "stop" && key != "message" && key != "measures" && key != "times"
            && key != "series")
            throw EFileError("Unknown entry in a member's result", fileName, lineNumber, 0, line);
        if (!take(key, value, lineNumber))
            return false;
    }
    return false;
}

// The entries before the series, into a result or a head.
template <typename Head>
void takeHeadEntry(std::string_view key, std::string_view value, std::string_view fileName, int line, Head& head)
{
    if (key == "status")
        head.ok = value == "ok";
    else if (key == "stop")
        head.stopTime = parseNumbers(value, fileName, line).at(0);
    else if (key == "message")
        head.message = std::string(value);
    else if (key == "measures")
        head.measures = parseNumbers(value, fileName, line);
}

// A stored result's file, opened only when it is whole: renamed into place whole, it cannot
// change while open.
class ResultFile {
public:
    explicit ResultFile(std::string path) : mPath(std::move(path)), mFd(::open(mPath.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat status {};
        char ending[4] = {};
        if (mFd < 0 || ::fstat(mFd, &status) != 0 || status.st_size < 4)
            return;
        mSize = static_cast<std::size_t>(status.st_size);
        mWhole = ::pread(mFd, ending, 4, static_cast<off_t>(mSize - 4)) == 4 && std::string_view(ending, 4) == "end\n";
    }
    ~ResultFile()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    bool whole() const { return mWhole; }
    const std::string& path() const { return mPath; }

    // The first `count` bytes (all of them at most).
    std::string text(std::size_t count = std::string::npos) const
    {
        std::string bytes(std::min(count, mSize), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::pread(mFd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw systemFileError("Cannot read file", mPath, got < 0 ? errno : EIO);
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }

private:
    std::string mPath;
    int mFd;
    std::size_t mSize = 0;
    bool mWhole = false;
};

// Enough of a result's start to hold its head but for a long message, which reads the rest.
constexpr std::size_t kHeadBytes = 4096;

} // namespace

std::string shortestText(double value)
{
    if (std::isnan(value))
        return "nan";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatMemberResult(const MemberResult& result)
{
    std::string text = result.ok ? "status ok\n" : "status failed\n";
    text += "stop " + shortestText(result.stopTime) + "\n";
    text += "message " + result.message + "\n";
    appendNumbers(text, "measures", result.measures);
    appendNumbers(text, "times", result.times);
    for (const auto& values : result.series)
        appendNumbers(text, "series", values);
    text += "end\n"; // a file without it was not written whole
    return text;
}

MemberResult parseMemberResult(std::string_view text, std::string_view fileName)
{
    MemberResult result;
    const bool ended = walkEntries(text, fileName, [&](std::string_view key, std::string_view value, int line) {
        if (key == "times")
            result.times = parseNumbers(value, fileName, line);
        else if (key == "series")
            result.series.push_back(parseNumbers(value, fileName, line));
        else
            takeHeadEntry(key, value, fileName, line, result);
        return true;
    });
    if (!ended)
        throw EFileError("A member's result ends early", fileName);
    return result;
}

std::string memberResultPath(const std::string& folder, std::size_t member)
{
    char name[32];
    std::snprintf(name, sizeof name, "%07zu.txt", member);
    return (std::filesystem::path(folder) / "results" / name).string();
}

void storeMemberResult(const std::string& folder, std::size_t member, const MemberResult& result)
{
    // Written beside its place and renamed into it: a worker killed at any point leaves the
    // complete file or none. Unlike the files the programs replace, a result is not forced to
    // the disk first: a system crash costs at most the members in flight, whose files then
    // lack their closing line and are run again, and no worker waits for the disk.
    const std::string path = memberResultPath(folder, member);
    const std::string temporary = path + ".writing-" + std::to_string(::getpid());
    const std::string text = formatMemberResult(result);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        throw systemFileError("Cannot create file", temporary, errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw systemFileError("Cannot write file", path, error);
    }
}

std::optional<MemberResult> loadMemberResult(const std::string& folder, std::size_t member)
{
    const std::string path = memberResultPath(folder, member);
    if (!hasCompleteResult(folder, member))
        return std::nullopt;
    return parseMemberResult(readFileText(path), path);
}

std::optional<MemberHead> loadMemberHead(const std::string& folder, std::size_t member)
{
    const ResultFile file(memberResultPath(folder, member));
    if (!file.whole())
        return std::nullopt;
    std::string text = file.text(kHeadBytes);
    if (text.find("\ntimes") == std::string::npos)
        text = file.text();
    MemberHead head;
    walkEntries(text, file.path(), [&](std::string_view key, std::string_view value, int line) {
        if (key == "times")
            return false;
        takeHeadEntry(key, value, file.path(), line, head);
        return true;
    });
    return head;
}

std::optional<MemberSeries> loadMemberSeries(const std::string& folder, std::size_t member, std::size_t series,
                                             bool withTimes)
{
    const ResultFile file(memberResultPath(folder, member));
    if (!file.whole())
        return std::nullopt;
    const std::string text = file.text();
    MemberSeries result;
    std::size_t seen = 0;
    walkEntries(text, file.path(), [&](std::string_view key, std::string_view value, int line) {
        if (key == "status")
            result.ok = value == "ok";
        else if (key == "times" && withTimes)
            result.times = parseNumbers(value, file.path(), line);
        else if (key == "series" && seen++ == series) {
            result.values = parseNumbers(value, file.path(), line);
            return false;
        }
        return true;
    });
    return result;
}

bool hasCompleteResult(const std::string& folder, std::size_t member)
{
    std::FILE* file = std::fopen(memberResultPath(folder, member).c_str(), "rb");
    if (!file)
        return false;
    char ending[4] = {};
    const bool complete = std::fseek(file, -4, SEEK_END) == 0 && std::fread(ending, 1, 4, file) == 4
                          && std::string_view(ending, 4) == "end\n";
    std::fclose(file);
    return complete;
}

} // namespace kestrin
