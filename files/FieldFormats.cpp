// Formatting and reading the numbers and text fields of the model files.
#include "files/FieldFormats.h"

#include "files/FileError.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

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

DecimalDigits roundToDigits(double value, int significantDigits)
{
    // to_chars rounds the exact binary value correctly, which snprintf would too but only
    // in the locale's notation.
    std::array<char, 40> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::scientific, significantDigits - 1);
    assert(result.ec == std::errc());
    DecimalDigits decimal;
    const char* p = text.data();
    if (*p == '-') {
        decimal.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            decimal.digits[static_cast<std::size_t>(decimal.count++)] = *p;
    }
    ++p; // 'e'
    const bool negativeExponent = *p == '-';
    ++p; // sign
    int exponent = 0;
    std::from_chars(p, result.ptr, exponent);
    decimal.exponent = negativeExponent ? -exponent : exponent;
    return decimal;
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
    if (padLeft)
        line.append(FieldWidth - length, ' ');
    line.append(text.substr(0, length));
    if (!padLeft)
        line.append(FieldWidth - length, ' ');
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
    if (value == 0.0) {
        out.append('0');
        if (significantDigits > 1) {
            out.append('.');
            for (int i = 1; i < significantDigits; ++i)
                out.append('0');
        }
        out.append("E+000");
        return out;
    }
    // The output file writes 200 numbers a line: the mantissa of to_chars is taken as it
    // stands and only the exponent is rewritten (2.5e-07 becomes 2.5E-007).
    std::array<char, 40> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::scientific, significantDigits - 1);
    assert(result.ec == std::errc());
    const std::string_view scientific(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
    const std::size_t e = scientific.find('e');
    out.append(scientific.substr(0, e));
    out.append('E');
    out.append(scientific[e + 1]);
    const std::string_view exponent = scientific.substr(e + 2);
    for (std::size_t i = exponent.size(); i < 3; ++i)
        out.append('0');
    out.append(exponent);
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
