// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting the tables of other programs into lines and fields.
#include "exchange/CsvLines.h"

#include "files/FileError.h"

#include <cctype>

namespace kestrin {

// Cuts a text into lines and lines into fields, both as views into the caller's text, which must
// outlive them. LineCursor hands out a line, steps past its end and counts it; splitCsvLine then
// cuts that line, and findColumn and isMissingField compare fields without regard to case or the
// blanks around them. When a row fails, rethrowNamingRow adds the place to the error being
// handled.
LineCursor::LineCursor(std::string_view text) : mText(text)
{
    if (mText.starts_with("\xEF\xBB\xBF"))
        mPos = 3;
}

bool LineCursor::next(std::string_view& line)
{
    // A line end that closes the text starts no further line: "a\n" gives one line, and "a\n\nb"
    // gives three.
    if (mPos >= mText.size())
        return false;
    const std::size_t end = mText.find_first_of("\r\n", mPos);
    const std::size_t stop = end == std::string_view::npos ? mText.size() : end;
    line = mText.substr(mPos, stop - mPos);
    mPos = stop;
    // Each test takes at most one character, so "\r\n" is a single line end while "\n\n" stays
    // two.
    if (mPos < mText.size() && mText[mPos] == '\r')
        ++mPos;
    if (mPos < mText.size() && mText[mPos] == '\n')
        ++mPos;
    ++mLine;
    return true;
}

namespace {

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameName(std::string_view a, std::string_view b)
{
    a = trimmed(a);
    if (a.size() != b.size())
        return false;
    // The casts are needed because tolower is undefined for the negative values that non-ASCII
    // bytes have where char is signed.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

void splitCsvLine(std::string_view line, std::vector<std::string_view>& fields, std::size_t maxFields)
{
    fields.clear();
    std::size_t pos = 0;
    while (fields.size() < maxFields) {
        std::size_t start = line.find_first_not_of(" \t", pos);
        if (start != std::string_view::npos && line[start] == '"') {
            const std::size_t close = line.find('"', start + 1);
            if (close != std::string_view::npos) {
                fields.push_back(line.substr(start + 1, close - start - 1));
                // The search starts at the closing quote, so commas inside the quotes stay in the
                // field: "a,b",c gives a,b and c.
                const std::size_t comma = line.find(',', close);
                if (comma == std::string_view::npos)
                    return;
                pos = comma + 1;
                continue;
            }
        }
        // A quote that is never closed also comes here and is kept as an ordinary character.
        const std::size_t comma = line.find(',', pos);
        // A comma at the end of the line gives a last, empty field: "1,2," has three.
        fields.push_back(trimmed(line.substr(pos, comma == std::string_view::npos ? line.npos : comma - pos)));
        if (comma == std::string_view::npos)
            return;
        pos = comma + 1;
    }
}

int findColumn(const std::vector<std::string_view>& header, std::string_view name)
{
    for (std::size_t i = 0; i < header.size(); ++i)
        if (sameName(header[i], name))
            return static_cast<int>(i);
    return -1;
}

bool isMissingField(std::string_view field, std::string_view missingMark)
{
    return field.empty() || sameName(field, "na") || sameName(field, "nan") || (!missingMark.empty() && field == missingMark);
}

[[noreturn]] void rethrowNamingRow(std::string_view fileName, int lineNumber, std::string_view line)
{
    // A bare throw needs an exception in flight and ends the program without one, hence the call
    // from a catch block. ParseError is tried first to keep its own text in place of the whole
    // line.
    try {
        throw;
    } catch (const ParseError& error) {
        throw EFileError(error.what(), fileName, lineNumber, 0, error.text());
    } catch (const std::runtime_error& error) {
        throw EFileError(error.what(), fileName, lineNumber, 0, line);
    }
}

} // namespace kestrin
