// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-width field formats of the model files, and the one way their numbers are read back.
// Everything here is independent of the C library's locale: the GUI switches it to the user's,
// and a "1,5" must never reach a file.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// Width of every column of the model files; columns are separated by one blank.
inline constexpr std::size_t FieldWidth = 25;

// A number's text held in place, so loops that write thousands of numbers allocate nothing.
// It converts to std::string_view; call str() where a std::string is wanted.
class FormattedNumber {
public:
    static constexpr std::size_t capacity = 32;

    std::string_view view() const { return {mChars.data(), mSize}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    void append(char c)
    {
        assert(mSize < capacity);
        mChars[mSize++] = c;
    }
    void append(std::string_view text);

private:
    std::array<char, capacity> mChars{};
    std::size_t mSize = 0;
};

// Exponent notation with 15 significant digits: 150 gives 1.50000000000000E+002.
FormattedNumber E15(double value);

// Exponent notation with 13 significant digits: 150 gives 1.500000000000E+002.
FormattedNumber E13(double value);

// The shortest form with at most 15 significant digits: plain notation for 0 and for
// magnitudes from 0.0001 up to (not including) 1E15, otherwise 1.5E-5, 1E20.
FormattedNumber G15(double value);

// Exponent notation with `significantDigits` (1 to 17) digits, one before the ".", an "E", the
// exponent's sign and three exponent digits.
FormattedNumber formatExponent(double value, int significantDigits);

// The G15 form with `significantDigits` (1 to 17) digits; plain notation runs up to (not
// including) 10 to the power of `significantDigits`, so with 5 digits 123456 is 1.2346E5.
FormattedNumber formatGeneral(double value, int significantDigits);

// All number formats write an infinity as "INF" and a not-a-number as "NAN", each with a "-"
// when its sign bit is set. A negative zero is written as zero.

// The text cut to its first 25 characters and padded with blanks on the right.
std::string L25(std::string_view text);

// The text cut to its first 25 characters and padded with blanks on the left.
std::string R25(std::string_view text);

// L25 and R25 appended to a line under construction.
void appendL25(std::string& line, std::string_view text);
void appendR25(std::string& line, std::string_view text);

// Reads a number as the files hold it: an optional sign, digits with an optional ".", and an
// optional exponent ("E" or "e", optional sign, digits); the whole text must be the number.
// INF, NAN and hexadecimal forms are refused. Throws ParseError naming the text.
double parseNumber(std::string_view text);

} // namespace kestrin
