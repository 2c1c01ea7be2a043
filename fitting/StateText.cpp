// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading an optimiser's or sampler's state, locale-free and exact.
#include "fitting/StateText.h"

#include <charconv>
#include <cmath>

namespace kestrin {

namespace {

// Turns values into lines of a key and blank-separated words, and back again. Each put() appends
// one line; on the reading side line() takes the next one, checks its key and splits it, and the
// typed readers convert the words. The reader goes forward through the text, so entries must be
// asked for in the order they were written. Errors go through fail(), which quotes the current
// line.
void appendNumber(std::string& text, double value)
{
    // One spelling for every NaN, whatever its sign or payload, which numbers() looks for by name;
    // infinities go through to_chars and from_chars.
    if (std::isnan(value)) {
        text += "nan";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end comes from result.ptr.
    text.append(buffer, result.ptr);
}

void appendInteger(std::string& text, std::int64_t value)
{
    // The longest 64-bit value, with its sign, takes 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

} // namespace

void StateWriter::key(std::string_view key)
{
    mText += key;
}

// The word must hold no newline, which would start another entry; one with blanks has to be read
// back with rest().
void StateWriter::put(std::string_view name, std::string_view word)
{
    key(name);
    mText += ' ';
    mText += word;
    mText += '\n';
}

void StateWriter::put(std::string_view name, std::int64_t value)
{
    key(name);
    mText += ' ';
    appendInteger(mText, value);
    mText += '\n';
}

void StateWriter::put(std::string_view name, double value)
{
    key(name);
    mText += ' ';
    appendNumber(mText, value);
    mText += '\n';
}

void StateWriter::put(std::string_view name, std::span<const double> values)
{
    key(name);
    // An empty list writes the bare key, which reads back as an empty list.
    for (const double value : values) {
        mText += ' ';
        appendNumber(mText, value);
    }
    mText += '\n';
}

void StateWriter::put(std::string_view name, std::span<const std::int64_t> values)
{
    key(name);
    for (const std::int64_t value : values) {
        mText += ' ';
        appendInteger(mText, value);
    }
    mText += '\n';
}

void StateReader::fail(std::string_view what) const
{
    throw StateTextError("state line " + std::to_string(mLine) + ": " + std::string(what) + ": \"" +
                         std::string(mCurrent) + "\"");
}

std::vector<std::string_view> StateReader::line(std::string_view key)
{
    // Counted before the check, so an error at the end of the text names the line that was
    // expected.
    ++mLine;
    if (mPosition >= mText.size()) {
        mCurrent = {};
        fail("ends before " + std::string(key));
    }
    const std::size_t end = mText.find('\n', mPosition);
    mCurrent = mText.substr(mPosition, end == std::string_view::npos ? std::string_view::npos : end - mPosition);
    // The last line may lack its newline; the position then goes to the end of the text.
    mPosition = end == std::string_view::npos ? mText.size() : end + 1;
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // "x 1 2" gives x, 1 and 2. Two blanks in a row give an empty word, which the number readers
    // refuse.
    while (start <= mCurrent.size()) {
        const std::size_t blank = mCurrent.find(' ', start);
        const std::size_t stop = blank == std::string_view::npos ? mCurrent.size() : blank;
        words.push_back(mCurrent.substr(start, stop - start));
        start = stop + 1;
    }
    if (words.empty() || words.front() != key)
        fail("expected " + std::string(key));
    // What remains are the values, as views into the text given to the reader, which must outlive
    // them.
    words.erase(words.begin());
    return words;
}

bool StateReader::nextIs(std::string_view key) const
{
    const std::string_view next = mText.substr(mPosition);
    // Looks ahead without moving on. The character after the key is checked so that "complexes"
    // does not match a line "complexes-now".
    return next.starts_with(key) && (next.size() == key.size() || next[key.size()] == ' ' || next[key.size()] == '\n');
}

std::string StateReader::rest(std::string_view key)
{
    // Called for its key check and for setting mCurrent; the split words are not used.
    line(key);
    return std::string(mCurrent.size() > key.size() ? mCurrent.substr(key.size() + 1) : std::string_view{});
}

std::string StateReader::word(std::string_view key)
{
    const auto words = line(key);
    if (words.size() != 1)
        fail("expected one word");
    return std::string(words.front());
}

std::vector<double> StateReader::numbers(std::string_view key)
{
    const auto words = line(key);
    std::vector<double> values;
    values.reserve(words.size());
    for (const std::string_view word : words) {
        if (word == "nan") {
            values.push_back(std::nan(""));
            continue;
        }
        double value = 0.0;
        const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
        // The whole word must be used up: "1.5x" stops at the x and is refused.
        if (result.ec != std::errc() || result.ptr != word.data() + word.size())
            fail("not a number");
        values.push_back(value);
    }
    return values;
}

std::vector<std::int64_t> StateReader::integers(std::string_view key)
{
    const auto words = line(key);
    std::vector<std::int64_t> values;
    values.reserve(words.size());
    for (const std::string_view word : words) {
        std::int64_t value = 0;
        const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
        // "1.5" is refused here, as parsing stops at the point.
        if (result.ec != std::errc() || result.ptr != word.data() + word.size())
            fail("not a whole number");
        values.push_back(value);
    }
    return values;
}

void StateReader::finish()
{
    // line() runs first and moves mPosition past the last line, so the second test sees whatever
    // follows it, even one blank line.
    if (!line("end").empty() || mPosition < mText.size())
        fail("expected the end of the state");
}

double StateReader::number(std::string_view key)
{
    const auto values = numbers(key);
    // A bare key or a second value is an error here, whereas numbers() accepts both.
    if (values.size() != 1)
        fail("expected one number");
    return values.front();
}

std::int64_t StateReader::integer(std::string_view key)
{
    const auto values = integers(key);
    if (values.size() != 1)
        fail("expected one whole number");
    return values.front();
}

} // namespace kestrin
