// SPDX-License-Identifier: GPL-3.0-or-later
// Handing out the text of a string or a file block by block.
#include "files/TextSource.h"

#include "files/FileError.h"
#include "files/FileText.h"

#include <cerrno>
#include <cstring>

namespace kestrin {

namespace {

// Large enough that a block holds a few hundred lines of the widest file.
constexpr std::size_t kBlockSize = 1 << 20;

} // namespace

std::string_view StringTextSource::nextBlock()
{
    if (mDelivered)
        return {};
    mDelivered = true;
    return mText;
}

FileTextSource::FileTextSource(std::string fileName) : mFileName(std::move(fileName))
{
    mFile = openInputFile(mFileName);
    mBuffer.resize(kBlockSize);
}

FileTextSource::~FileTextSource()
{
    std::fclose(mFile);
}

std::string_view FileTextSource::nextBlock()
{
    // The incomplete line at the end of the last block starts this one.
    const std::size_t carried = mCarryEnd - mCarryStart;
    std::memmove(mBuffer.data(), mBuffer.data() + mCarryStart, carried);
    std::size_t filled = carried;
    mCarryStart = mCarryEnd = 0;
    for (;;) {
        if (filled == mBuffer.size()) {
            // A line longer than a block.
            if (filled > kMaxLineLength)
                throw EFileError(kLineTooLong, mFileName);
            mBuffer.resize(mBuffer.size() * 2);
        }
        const std::size_t count = std::fread(mBuffer.data() + filled, 1, mBuffer.size() - filled, mFile);
        if (count == 0) {
            if (std::ferror(mFile))
                throw systemFileError("Cannot read file", mFileName, errno);
            return {mBuffer.data(), filled};
        }
        const std::size_t searchFrom = filled;
        filled += count;
        for (std::size_t i = filled; i > searchFrom; --i) {
            if (mBuffer[i - 1] == '\n') {
                mCarryStart = i;
                mCarryEnd = filled;
                return {mBuffer.data(), i};
            }
        }
    }
}

void FileTextSource::rewind()
{
    std::rewind(mFile);
    mCarryStart = mCarryEnd = 0;
}

} // namespace kestrin
