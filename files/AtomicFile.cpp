// Writing a file through a temporary file and a rename.
#include "files/AtomicFile.h"

#include "files/FileError.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kestrin {

namespace {

// Left-over temporary files of an interrupted program are skipped, not overwritten.
constexpr int kTempNameAttempts = 100;

} // namespace

AtomicFileWriter::AtomicFileWriter(std::string fileName) : mFileName(std::move(fileName))
{
    int lastError = 0;
    for (int attempt = 0; attempt < kTempNameAttempts && !mFile; ++attempt) {
        mTempName = mFileName + ".tmp" + (attempt == 0 ? std::string() : std::to_string(attempt));
        mFile = std::fopen(mTempName.c_str(), "wbx");
        lastError = errno;
        if (!mFile && lastError != EEXIST)
            break;
    }
    if (!mFile)
        throw systemFileError("Cannot create file", mFileName, lastError);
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
    std::filesystem::rename(mTempName, mFileName, error);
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
