// SPDX-License-Identifier: GPL-3.0-or-later
// Formatting and reading the numbers and text fields of the model files.
#include "files/FieldFormats.h"

#include "files/FileError.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrin {

namespace {

// A finite, non-zero value rounded to a number of significant digits, as decimal digits and
// the exponent of the first one.
struct DecimalDigits {
    bool negative = false;
    std::array<char, 17> digits{};
    int count = 0;
    int exponent = 0;
};

// Splits to_chars' scientific text ("-1.25e-07") into sign, digits and exponent. The text
// always has one digit before the point and a signed exponent of two or three digits.
DecimalDigits splitScientific(const char* p, const char* end)
{
    DecimalDigits decimal;
    if (*p == '-') {
        decimal.negative = true;
        ++p;
    }
    int count = 0;
    decimal.digits[static_cast<std::size_t>(count++)] = *p++;
    if (*p == '.') {
        for (++p; *p != 'e'; ++p)
            decimal.digits[static_cast<std::size_t>(count++)] = *p;
    }
    decimal.count = count;
    ++p; // 'e'
    const bool negativeExponent = *p++ == '-';
    int exponent = 0;
    for (; p != end; ++p)
        exponent = exponent * 10 + (*p - '0');
    decimal.exponent = negativeExponent ? -exponent : exponent;
    return decimal;
}

// The shortest digits that read back as the value are several times cheaper to get than
// correctly rounded ones, and rounding them gives the correctly rounded digits unless they end
// exactly on a tie just past the kept digits: the binary value may then lie on either side of
// the tie. (Any other decimal between the value and its shortest form would be a shorter or
// closer form itself.) Padding a shorter form with zeros is only right while the value
// carries more digits than are kept, which a normal double does for up to 15. Returns false
// where the shortest form cannot be used.
bool roundShortestDigits(double value, int significantDigits, DecimalDigits& decimal)
{
    if (significantDigits > 15 || std::fpclassify(value) != FP_NORMAL)
        return false;
    std::array<char, 40> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    assert(result.ec == std::errc());
    decimal = splitScientific(text.data(), result.ptr);
    const auto kept = static_cast<std::size_t>(significantDigits);
    if (decimal.count <= significantDigits) {
        std::fill(decimal.digits.begin() + decimal.count, decimal.digits.begin() + significantDigits, '0');
        decimal.count = significantDigits;
        return true;
    }
    const char next = decimal.digits[kept];
    if (next == '5' && decimal.count == significantDigits + 1) // shortest forms end in a non-zero digit
        return false;
    decimal.count = significantDigits;
    if (next < '5')
        return true;
    std::size_t i = kept;
    while (i > 0 && decimal.digits[i - 1] == '9')
        decimal.digits[--i] = '0';
    if (i == 0) { // 9.99...9 rounds up to 1.00...0 with the next exponent
        decimal.digits[0] = '1';
        ++decimal.exponent;
    } else {
        ++decimal.digits[i - 1];
    }
    return true;
}

// The cheapest way, for the magnitudes model values have: scale the value by a power of ten
// into [10^(d-1), 10^d) with one extended-precision multiplication or division, and round that
// to a whole number. The power is exact up to 10^27 and the result keeps 64 significant bits,
// so it lies within 2^-14 of the exact scaled value for up to 15 digits: its fraction decides
// the rounding unless it is that close to one half, where the exact binary value may lie on
// either side of the tie. Returns false there, and for what it does not cover.
bool roundScaledDigits(double value, int significantDigits, DecimalDigits& decimal)
{
    if constexpr (std::numeric_limits<long double>::digits < 64)
        return false;
    static constexpr long double powersOfTen[] = {
        1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
        1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
    constexpr int maxPower = 27;
    constexpr long double tieMargin = 1e-4L;
    if (significantDigits > 15 || std::fpclassify(value) != FP_NORMAL)
        return false;
    const long double magnitude = std::fabs(value);
    const int binaryExponent = std::ilogb(value); // magnitude in [2^e, 2^(e+1))
    // floor(e log10 2): the decimal exponent or one less; a guess further off is caught below.
    int exponent = (binaryExponent * 78913) >> 18;
    const auto scaled = [&](int power) {
        return power >= 0 ? magnitude * powersOfTen[power] : magnitude / powersOfTen[-power];
    };
    // The guess may be one short of the decimal exponent; the scaled value then reaches 10^d.
    int power = significantDigits - 1 - exponent;
    if (power <= -maxPower || power > maxPower + 1)
        return false;
    const long double upper = powersOfTen[significantDigits];
    long double x = power <= maxPower ? scaled(power) : upper;
    if (x >= upper) {
        ++exponent;
        --power;
        x = scaled(power);
    }
    if (x < powersOfTen[significantDigits - 1] || x >= upper)
        return false;
    auto whole = static_cast<std::uint64_t>(x);
    const long double fraction = x - static_cast<long double>(whole);
    if (std::fabs(fraction - 0.5L) < tieMargin)
        return false;
    if (fraction > 0.5L)
        ++whole;
    if (static_cast<long double>(whole) == upper) { // 9.99...9 rounds up to 1.00...0
        whole /= 10;
        ++exponent;
    }
    decimal.negative = value < 0;
    decimal.count = significantDigits;
    decimal.exponent = exponent;
    for (int i = significantDigits - 1; i >= 0; --i) {
        decimal.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    }
    return true;
}

DecimalDigits roundToDigits(double value, int significantDigits)
{
    DecimalDigits decimal;
    if (roundScaledDigits(value, significantDigits, decimal))
        return decimal;
    if (roundShortestDigits(value, significantDigits, decimal))
        return decimal;
    // to_chars rounds the exact binary value correctly, which snprintf would too but only
    // in the locale's notation.
    std::array<char, 40> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::scientific, significantDigits - 1);
    assert(result.ec == std::errc());
    return splitScientific(text.data(), result.ptr);
}

// Writes INF or NAN for a value that is not finite; returns false for a finite one.
bool formatNonFinite(double value, FormattedNumber& out)
{
    if (std::isfinite(value))
        return false;
    if (std::signbit(value))
        out.append('-');
    out.append(std::isnan(value) ? "NAN" : "INF");
    return true;
}

void appendExponent(FormattedNumber& out, int exponent)
{
    std::array<char, 8> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), std::abs(exponent));
    out.append(std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data())));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void appendPadded(std::string& line, std::string_view text, bool padLeft)
{
    const std::size_t length = std::min(text.size(), FieldWidth);
    const std::size_t start = line.size();
    line.resize(start + FieldWidth, ' ');
    const std::size_t offset = padLeft ? FieldWidth - length : 0;
    std::copy_n(text.data(), length, line.data() + start + offset);
}

// Clinger's fast path: a decimal of at most 15 significant digits is exact as a double, and so
// is a power of ten up to 1E22; one multiplication or division of the two is then correctly
// rounded, giving what from_chars gives at a fraction of its cost. Nearly every number of the
// model files (13 or 15 digits, small exponents) takes it; false leaves the rest to from_chars.
bool parseShortDecimal(std::string_view text, double& value)
{
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int maxDigits = 15;
    constexpr int maxPower = 22;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int scale = 0;
    bool anyDigit = false;
    std::size_t i = 0;
    const std::size_t size = text.size();
    const auto takeDigit = [&](char c) {
        if ((digits > 0 || c != '0') && ++digits > maxDigits)
            return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        anyDigit = true;
        return true;
    };
    for (; i < size && isDigit(text[i]); ++i) {
        if (!takeDigit(text[i]))
            return false;
    }
    if (i < size && text[i] == '.') {
        for (++i; i < size && isDigit(text[i]); ++i) {
            if (!takeDigit(text[i]))
                return false;
            --scale;
        }
    }
    if (!anyDigit)
        return false;
    if (i < size && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == size)
            return false;
        int exponent = 0;
        for (; i < size && isDigit(text[i]); ++i) {
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > 1000)
                return false;
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    if (i != size)
        return false;
    if (mantissa == 0) {
        value = 0.0;
        return true;
    }
    if (scale < -maxPower || scale > maxPower)
        return false;
    const auto significand = static_cast<double>(mantissa);
    value = scale < 0 ? significand / powersOfTen[-scale] : significand * powersOfTen[scale];
    return true;
}

} // namespace

void FormattedNumber::append(std::string_view text)
{
    assert(mSize + text.size() <= capacity);
    std::copy(text.begin(), text.end(), mChars.begin() + static_cast<std::ptrdiff_t>(mSize));
    mSize += text.size();
}

FormattedNumber formatExponent(double value, int significantDigits)
{
    assert(significantDigits >= 1 && significantDigits <= 17);
    FormattedNumber out;
    if (formatNonFinite(value, out))
        return out;
    if (value == 0.0)
        value = 0.0; // a negative zero is written as zero: 0.000E+000
    const DecimalDigits decimal = roundToDigits(value, significantDigits);
    // Built in place and appended at once: the output files hold millions of these.
    std::array<char, FormattedNumber::capacity> text{};
    char* end = text.data();
    if (decimal.negative)
        *end++ = '-';
    *end++ = decimal.digits[0];
    if (significantDigits > 1) {
        *end++ = '.';
        end = std::copy_n(decimal.digits.data() + 1, significantDigits - 1, end);
    }
    *end++ = 'E';
    *end++ = decimal.exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(decimal.exponent); // at most 324 for a double
    *end++ = static_cast<char>('0' + magnitude / 100);
    *end++ = static_cast<char>('0' + magnitude / 10 % 10);
    *end++ = static_cast<char>('0' + magnitude % 10);
    out.append(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
    return out;
}

FormattedNumber formatGeneral(double value, int significantDigits)
{
    assert(significantDigits >= 1 && significantDigits <= 17);
    FormattedNumber out;
    if (formatNonFinite(value, out))
        return out;
    if (value == 0.0) {
        out.append('0');
        return out;
    }
    DecimalDigits decimal = roundToDigits(value, significantDigits);
    while (decimal.count > 1 && decimal.digits[static_cast<std::size_t>(decimal.count - 1)] == '0')
        --decimal.count;
    const auto digit = [&decimal](int i) { return decimal.digits[static_cast<std::size_t>(i)]; };

    if (decimal.negative)
        out.append('-');
    // The switch is decided on the rounded value, so 9.999999999999999E14 becomes 1E15.
    if (decimal.exponent >= -4 && decimal.exponent < significantDigits) {
        if (decimal.exponent < 0) {
            out.append("0.");
            for (int i = -1; i > decimal.exponent; --i)
                out.append('0');
            for (int i = 0; i < decimal.count; ++i)
                out.append(digit(i));
        } else {
            for (int i = 0; i <= decimal.exponent; ++i)
                out.append(i < decimal.count ? digit(i) : '0');
            if (decimal.count > decimal.exponent + 1) {
                out.append('.');
                for (int i = decimal.exponent + 1; i < decimal.count; ++i)
                    out.append(digit(i));
            }
        }
        return out;
    }
    out.append(digit(0));
    if (decimal.count > 1) {
        out.append('.');
        for (int i = 1; i < decimal.count; ++i)
            out.append(digit(i));
    }
    out.append('E');
    if (decimal.exponent < 0)
        out.append('-');
    appendExponent(out, decimal.exponent);
    return out;
}

FormattedNumber E15(double value)
{
    return formatExponent(value, 15);
}

FormattedNumber E13(double value)
{
    return formatExponent(value, 13);
}

FormattedNumber G15(double value)
{
    return formatGeneral(value, 15);
}

void appendL25(std::string& line, std::string_view text)
{
    appendPadded(line, text, false);
}

void appendR25(std::string& line, std::string_view text)
{
    appendPadded(line, text, true);
}

std::string L25(std::string_view text)
{
    std::string field;
    appendL25(field, text);
    return field;
}

std::string R25(std::string_view text)
{
    std::string field;
    appendR25(field, text);
    return field;
}

double parseNumber(std::string_view text)
{
    if (text.empty())
        throw ParseError(kMissingNumber, text);
    // from_chars takes no "+", and would take "inf", "nan" and "infinity", which no file holds:
    // the sign is taken here and the rest must start with a digit or ".".
    std::string_view body = text;
    const bool negative = body.front() == '-';
    if (negative || body.front() == '+')
        body.remove_prefix(1);
    if (body.empty() || !(isDigit(body.front()) || body.front() == '.'))
        throw ParseError(kInvalidNumber, text);
    double value = 0.0;
    if (parseShortDecimal(body, value))
        return negative ? -value : value;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        throw ParseError(kNumberOutOfRange, text);
    if (result.ec != std::errc() || result.ptr != body.data() + body.size())
        throw ParseError(kInvalidNumber, text);
    return negative ? -value : value;
}

} // namespace kestrin
