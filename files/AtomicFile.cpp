// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file through a temporary file and a rename.
#include "files/AtomicFile.h"

#include "files/FileError.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {

namespace {

// Left-over temporary files of an interrupted program are skipped, not overwritten.
constexpr int kTempNameAttempts = 100;
// As many links as the system itself follows in one path before it gives up.
constexpr int kMaxLinksFollowed = 40;

} // namespace

std::string linkTarget(const std::string& fileName)
{
    namespace fs = std::filesystem;
    fs::path path(fileName);
    for (int links = 0; links < kMaxLinksFollowed; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return path.string();
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            throw systemFileError("Cannot read link", fileName, error.value());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw systemFileError("Cannot create file", fileName, ELOOP);
}

AtomicFileWriter::AtomicFileWriter(std::string fileName)
    : mFileName(std::move(fileName)), mTargetName(linkTarget(mFileName))
{
    int lastError = 0;
    for (int attempt = 0; attempt < kTempNameAttempts && !mFile; ++attempt) {
        mTempName = mTargetName + ".tmp" + (attempt == 0 ? std::string() : std::to_string(attempt));
        mFile = std::fopen(mTempName.c_str(), "wbx");
        lastError = errno;
        if (!mFile && lastError != EEXIST)
            break;
    }
    if (!mFile)
        throw systemFileError("Cannot create file", mFileName, lastError);
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(mTargetName.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(::fileno(mFile), old.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

void AtomicFileWriter::discard()
{
    if (!mFile)
        return;
    std::fclose(mFile);
    mFile = nullptr;
    std::remove(mTempName.c_str());
}

void AtomicFileWriter::write(std::string_view text)
{
    if (!mFile)
        throw EFileError("File not open for writing", mFileName);
    if (std::fwrite(text.data(), 1, text.size(), mFile) != text.size()) {
        const int error = errno;
        discard();
        throw systemFileError("Cannot write file", mFileName, error);
    }
}

void AtomicFileWriter::commit()
{
    if (!mFile)
        throw EFileError("File not open for writing", mFileName);
    // The data must be on the disk before the rename makes them the file's contents.
    const bool written = std::fflush(mFile) == 0 && ::fsync(fileno(mFile)) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(mFile) == 0;
    mFile = nullptr;
    if (!written || !closed) {
        std::remove(mTempName.c_str());
        throw systemFileError("Cannot write file", mFileName, written ? errno : writeError);
    }
    std::error_code error;
    std::filesystem::rename(mTempName, mTargetName, error);
    if (error) {
        std::remove(mTempName.c_str());
        throw EFileError("Cannot replace file: " + error.message(), mFileName);
    }
}

void writeFileAtomically(const std::string& fileName, std::string_view contents)
{
    AtomicFileWriter writer(fileName);
    writer.write(contents);
    writer.commit();
}

} // namespace kestrin
