// SPDX-License-Identifier: GPL-3.0-or-later
// A cursor over the text of a model file that reads it the way the files are laid out: chunks
// of a line, free-format numbers that may run on across lines, and skips to the next line.
#pragma once

#include "files/FileError.h"
#include "files/TextSource.h"

#include <cstddef>
#include <string_view>

namespace kestrin {

class TextReader {
public:
    // Reads a text held by the caller, which must outlive the reader.
    explicit TextReader(std::string_view text = {});
    // Reads the blocks of `source`, which must outlive the reader.
    explicit TextReader(TextSource& source);

    // Back to the first character of the text.
    void rewind();

    // True when no character is left.
    bool atEnd();

    // Skips blanks and line ends; true when nothing else is left.
    bool atEndIgnoringBlanks();

    // Skips blanks, not line ends; true when the current line has something left.
    bool lineHasTextLeft();

    // Up to `maxLength` characters of the current line; fewer at the end of the line, none
    // when the line is already exhausted. Does not pass the line end.
    std::string_view readChunk(std::size_t maxLength);

    // The rest of the current line (without its CR LF or LF), moving to the next line.
    std::string_view readLine();

    // Moves to the start of the next line, or to the end of the text.
    void skipLine();

    // Moves to the end of the text.
    void skipToEnd();

    // The next number, skipping blanks and line ends before it; the number ends at the next
    // blank or line end. At the end of the text a number reads as 0. Throws ParseError.
    double readNumber();

    // The line of the most recent chunk or number, from 1.
    int tokenLine() const { return mTokenLine; }
    // The line the reader stands in, from 1.
    int currentLine() const { return mLine; }

    // The located error for a parse failure of the most recent chunk or number.
    EFileError located(const ParseError& error, std::string_view fileName) const;

private:
    // Moves on to the source's next block when the current one is used up; false at the end.
    bool ensureText();
    void skipBlanksAndLineEnds();
    void markToken();

    TextSource* mSource = nullptr;
    std::string_view mText;
    std::size_t mPos = 0;
    std::size_t mLineStart = 0;
    int mLine = 1;
    int mTokenLine = 1;
    int mTokenColumn = 1;
};

} // namespace kestrin
