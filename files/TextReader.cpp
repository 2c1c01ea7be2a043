// Reading the text of a model file chunk by chunk and number by number.
#include "files/TextReader.h"

#include "files/FieldFormats.h"

namespace kestrin {

namespace {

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

void TextReader::rewind()
{
    mPos = 0;
    mLineStart = 0;
    mLine = 1;
    mTokenLine = 1;
    mTokenColumn = 1;
}

bool TextReader::onlyBlanksRemain() const
{
    for (std::size_t i = mPos; i < mText.size(); ++i) {
        if (!isBlank(mText[i]) && !isLineEnd(mText[i]))
            return false;
    }
    return true;
}

void TextReader::markToken()
{
    mTokenLine = mLine;
    mTokenColumn = static_cast<int>(mPos - mLineStart) + 1;
}

std::string_view TextReader::readChunk(std::size_t maxLength)
{
    markToken();
    const std::size_t start = mPos;
    while (mPos < mText.size() && mPos - start < maxLength && !isLineEnd(mText[mPos]))
        ++mPos;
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
    const std::size_t end = mText.find('\n', mPos);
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
    while (mPos < mText.size()) {
        const char c = mText[mPos];
        if (c == '\n') {
            ++mPos;
            mLineStart = mPos;
            ++mLine;
        } else if (isBlank(c) || c == '\r') {
            ++mPos;
        } else {
            break;
        }
    }
    markToken();
    if (atEnd())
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
