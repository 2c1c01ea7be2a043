// SPDX-License-Identifier: GPL-3.0-or-later
// Taking comma-separated fields from a line and reading their numbers.
#include "calibrator/CommaFields.h"

#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <charconv>

namespace kestrin {

namespace {

// Cuts a line into comma-separated fields and reads numbers from them. next() and rest() advance
// one shared cursor and return views into the line, so its text must outlive them. When a number
// cannot be read, the ParseError carries the field as it was passed in, blanks included.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::string_view CommaFields::next()
{
    mFieldStart = mPos;
    const std::size_t comma = mLine.find(',', mPos);
    if (comma == std::string_view::npos) {
        // The cursor now stands at the end, so further calls return an empty field. After "1,2,"
        // the empty last field therefore looks the same as no field.
        mPos = mLine.size();
        return mLine.substr(mFieldStart);
    }
    mPos = comma + 1;
    return mLine.substr(mFieldStart, comma - mFieldStart);
}

std::string_view CommaFields::rest()
{
    mFieldStart = mPos;
    mPos = mLine.size();
    return mLine.substr(mFieldStart);
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::int32_t parseWholeField(std::string_view field)
{
    std::string_view digits = field;
    while (!digits.empty() && isBlank(digits.front()))
        digits.remove_prefix(1);
    // std::from_chars does not accept a leading plus sign, so it is dropped first.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        throw ParseError(kMissingNumber, field);
    std::int32_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        throw ParseError(kNumberOutOfRange, field);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked to
    // refuse "12 " or "3.5".
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        throw ParseError(kInvalidNumber, field);
    return value;
}

double parseNumberField(std::string_view field)
{
    try {
        return parseNumber(trimBlanks(field));
    } catch (const ParseError& error) {
        throw ParseError(error.what(), field);
    }
}

} // namespace kestrin
