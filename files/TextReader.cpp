// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the text of a model file chunk by chunk and number by number.
#include "files/TextReader.h"

#include "files/FieldFormats.h"
#include "files/FileText.h"

namespace kestrin {

namespace {

// Walks a cursor over text that comes whole from the caller or block by block from a TextSource.
// The reading and skipping methods go through ensureText() before they look at a character, and it
// fetches the next block once the current one is used up. As no line is split between blocks, a
// chunk or number can be cut from one block as a view, and its start is marked first so that
// located() can name it later.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

TextReader::TextReader(std::string_view text) : mText(text) {}

TextReader::TextReader(TextSource& source) : mSource(&source) {}

void TextReader::rewind()
{
    if (mSource) {
        mSource->rewind();
        mText = {};
    }
    mPos = 0;
    mLineStart = 0;
    mLine = 1;
    mTokenLine = 1;
    mTokenColumn = 1;
}

bool TextReader::ensureText()
{
    if (mPos < mText.size())
        return true;
    if (!mSource)
        return false;
    // Blocks end at line ends, so a new block starts a new line.
    try {
        mText = mSource->nextBlock();
    } catch (const EFileError& error) {
        // Only an over-long line reported without its number is caught here; other errors pass on
        // unchanged. The failed block would have begun with that line, so mLine is already its
        // number.
        if (error.line() != 0 || error.message() != kLineTooLong)
            throw;
        throw EFileError(kLineTooLong, error.fileName(), mLine);
    }
    mPos = 0;
    mLineStart = 0;
    return !mText.empty();
}

bool TextReader::atEnd()
{
    return !ensureText();
}

void TextReader::skipBlanksAndLineEnds()
{
    while (ensureText()) {
        const char c = mText[mPos];
        if (c == '\n') {
            ++mPos;
            mLineStart = mPos;
            ++mLine;
        } else if (isBlank(c) || c == '\r') {
            ++mPos;
        } else {
            return;
        }
    }
}

bool TextReader::atEndIgnoringBlanks()
{
    skipBlanksAndLineEnds();
    return atEnd();
}

bool TextReader::lineHasTextLeft()
{
    while (ensureText() && isBlank(mText[mPos]))
        ++mPos;
    // The loop may have ended because no text is left, so the position is checked again before a
    // character is read.
    return mPos < mText.size() && !isLineEnd(mText[mPos]);
}

void TextReader::markToken()
{
    mTokenLine = mLine;
    mTokenColumn = static_cast<int>(mPos - mLineStart) + 1;
}

std::string_view TextReader::readChunk(std::size_t maxLength)
{
    ensureText();
    markToken();
    const std::size_t start = mPos;
    while (mPos < mText.size() && mPos - start < maxLength && !isLineEnd(mText[mPos]))
        ++mPos;
    // The view points into the current block, so with a TextSource it holds only until the next
    // block is fetched.
    return mText.substr(start, mPos - start);
}

std::string_view TextReader::readLine()
{
    const std::string_view line = readChunk(std::string_view::npos);
    skipLine();
    return line;
}

void TextReader::skipLine()
{
    if (!ensureText())
        return;
    const std::size_t end = mText.find('\n', mPos);
    // A last line without a line end finishes the text; the line number stays, as no further line
    // begins.
    if (end == std::string_view::npos) {
        mPos = mText.size();
        return;
    }
    mPos = end + 1;
    mLineStart = mPos;
    ++mLine;
}

void TextReader::skipToEnd()
{
    while (!atEnd())
        skipLine();
}

double TextReader::readNumber()
{
    skipBlanksAndLineEnds();
    markToken();
    if (mPos >= mText.size())
        return 0.0;
    const std::size_t start = mPos;
    while (mPos < mText.size() && !isBlank(mText[mPos]) && !isLineEnd(mText[mPos]))
        ++mPos;
    return parseNumber(mText.substr(start, mPos - start));
}

EFileError TextReader::located(const ParseError& error, std::string_view fileName) const
{
    return EFileError(error.what(), fileName, mTokenLine, mTokenColumn, error.text());
}

} // namespace kestrin
