// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a result file beside the one it replaces, or appending with a way back.
#include "files/ResultFile.h"

#include "files/AtomicFile.h"
#include "files/FileError.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {

namespace {

// Files left by killed runs are never overwritten; another name is taken.
constexpr int kNameAttempts = 100;
constexpr mode_t kNewFilePermissions = 0666; // less the user's umask, as any new file

std::string unfinishedName(const std::string& target, int attempt)
{
    std::string name = target + ".unfinished-" + std::to_string(::getpid());
    if (attempt > 0) {
        name += '-';
        name += std::to_string(attempt);
    }
    return name;
}

} // namespace

ResultFile::ResultFile(std::string fileName, Mode mode)
    : mFileName(std::move(fileName)), mTargetName(linkTarget(mFileName)), mWrittenName(mFileName)
{
    // The system follows the links itself, also those of /proc such as /dev/stdout to a pipe.
    struct stat old {};
    const bool exists = ::stat(mFileName.c_str(), &old) == 0;
    if (mode == Mode::Append) {
        if (!exists)
            throw EFileError(kFileNotFound, mFileName);
        mFile = std::fopen(mFileName.c_str(), "ab");
        if (!mFile)
            throw systemFileError("Cannot create file", mFileName, errno);
        if (S_ISREG(old.st_mode))
            mAppendedFrom = old.st_size;
        return;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        mFile = std::fopen(mFileName.c_str(), "wb");
        if (!mFile)
            throw systemFileError("Cannot create file", mFileName, errno);
        return;
    }
    // A file its owner made read-only is refused, as writing it in place would be.
    if (exists && ::access(mTargetName.c_str(), W_OK) != 0)
        throw systemFileError("Cannot create file", mFileName, errno);
    const int error = openUnfinished(mTargetName);
    if (error == EACCES && exists) {
        // A file the user may write in a folder where no new file may be made is written in
        // place, as the only way left; the old output is then lost if the run fails.
        mFile = std::fopen(mFileName.c_str(), "wb");
        if (!mFile)
            throw systemFileError("Cannot create file", mFileName, errno);
        return;
    }
    if (error != 0)
        throw systemFileError("Cannot create file", mFileName, error);
    if (exists)
        ::fchmod(::fileno(mFile), old.st_mode & 07777);
}

int ResultFile::openUnfinished(const std::string& target)
{
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        mWrittenName = unfinishedName(target, attempt);
        const int descriptor =
            ::open(mWrittenName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFilePermissions);
        error = errno;
        if (descriptor >= 0) {
            mFile = ::fdopen(descriptor, "wb");
            error = errno;
            if (!mFile) {
                ::close(descriptor);
                ::unlink(mWrittenName.c_str());
                break;
            }
            mBesideTarget = true;
            return 0;
        }
        if (error != EEXIST)
            break;
    }
    mWrittenName = mFileName;
    return error;
}

ResultFile::~ResultFile()
{
    abandon();
}

void ResultFile::write(std::string_view text)
{
    if (!mFile)
        throw EFileError("File not open for writing", mFileName);
    if (mWriteError == 0 && (text.empty() || std::fwrite(text.data(), 1, text.size(), mFile) == text.size()))
        return;
    if (mWriteError == 0)
        mWriteError = errno != 0 ? errno : EIO;
    throw systemFileError("Cannot write file", mFileName, mWriteError);
}

void ResultFile::flush()
{
    write({});
    if (std::fflush(mFile) == 0)
        return;
    mWriteError = errno != 0 ? errno : EIO;
    throw systemFileError("Cannot write file", mFileName, mWriteError);
}

void ResultFile::commit()
{
    if (!mFile)
        throw EFileError("File not open for writing", mFileName);
    if (mWriteError == 0 && std::fflush(mFile) != 0)
        mWriteError = errno != 0 ? errno : EIO;
    if (mWriteError != 0) {
        const int error = mWriteError;
        abandon();
        throw systemFileError("Cannot write file", mFileName, error);
    }
    std::FILE* file = mFile;
    mFile = nullptr;
    if (std::fclose(file) != 0) {
        const int error = errno;
        if (mBesideTarget)
            ::unlink(mWrittenName.c_str());
        else if (mAppendedFrom >= 0)
            ::truncate(mFileName.c_str(), mAppendedFrom);
        throw systemFileError("Cannot write file", mFileName, error);
    }
    if (!mBesideTarget)
        return;
    // Renamed over the old file, a file is written out to disk at once, a safeguard of ext4
    // against a crash leaving it empty; for a century's output the end of the run would wait
    // for the disk some tenths of a second. So the old file first steps aside under a name of
    // its own, and is removed once the new one stands in its place. Should the program be
    // killed in between, one of the two is whole under its name.
    const std::string previousName = mTargetName + ".previous-" + std::to_string(::getpid());
    const bool setAside = ::rename(mTargetName.c_str(), previousName.c_str()) == 0;
    if (::rename(mWrittenName.c_str(), mTargetName.c_str()) != 0) {
        const int error = errno;
        if (setAside)
            ::rename(previousName.c_str(), mTargetName.c_str());
        ::unlink(mWrittenName.c_str());
        throw systemFileError("Cannot replace file", mFileName, error);
    }
    if (setAside)
        ::unlink(previousName.c_str());
}

void ResultFile::abandon()
{
    if (!mFile)
        return;
    // Closed first, so that nothing left in the buffer lands after the cut.
    std::fclose(mFile);
    mFile = nullptr;
    if (mBesideTarget)
        ::unlink(mWrittenName.c_str());
    else if (mAppendedFrom >= 0)
        ::truncate(mFileName.c_str(), mAppendedFrom);
}

} // namespace kestrin
