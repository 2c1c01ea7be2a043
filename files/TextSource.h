// SPDX-License-Identifier: GPL-3.0-or-later
// Where a TextReader's text comes from: a text held in memory, or a file read block by block
// so that an output file of a few hundred megabytes never has to be held whole.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class TextSource {
public:
    virtual ~TextSource() = default;
    // The next block of the text; every block but the last ends with a line end, so no line is
    // split between blocks. Empty at the end of the text. Invalidates the previous block.
    virtual std::string_view nextBlock() = 0;
    // Back to the start of the text.
    virtual void rewind() = 0;
};

// A text held in memory, handed out as one block.
class StringTextSource final : public TextSource {
public:
    explicit StringTextSource(std::string text) : mText(std::move(text)) {}
    std::string_view nextBlock() override;
    void rewind() override { mDelivered = false; }

private:
    std::string mText;
    bool mDelivered = false;
};

// A file open for reading, handed out in blocks of whole lines.
class FileTextSource final : public TextSource {
public:
    // Throws EFileError as openInputFile does.
    explicit FileTextSource(std::string fileName);
    ~FileTextSource() override;
    FileTextSource(const FileTextSource&) = delete;
    FileTextSource& operator=(const FileTextSource&) = delete;

    // Throws EFileError when the file cannot be read, or kLineTooLong (without the line,
    // which the reader adds).
    std::string_view nextBlock() override;
    void rewind() override;

private:
    std::string mFileName;
    std::FILE* mFile = nullptr;
    std::vector<char> mBuffer;
    std::size_t mCarryStart = 0; // the part of the buffer after the last line end handed out
    std::size_t mCarryEnd = 0;
};

} // namespace kestrin
