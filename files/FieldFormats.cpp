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

// Splits to_chars' scientific text ("-1.25e-07") into sign, digits and exponent.
DecimalDigits splitScientific(const char* p, const char* end)
{
    DecimalDigits decimal;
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
    std::from_chars(p, end, exponent);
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

DecimalDigits roundToDigits(double value, int significantDigits)
{
    DecimalDigits decimal;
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
    if (value == 0.0)
        value = 0.0; // a negative zero is written as zero: 0.000E+000
    const DecimalDigits decimal = roundToDigits(value, significantDigits);
    if (decimal.negative)
        out.append('-');
    out.append(decimal.digits[0]);
    if (significantDigits > 1) {
        out.append('.');
        out.append(std::string_view(decimal.digits.data() + 1, static_cast<std::size_t>(significantDigits - 1)));
    }
    out.append('E');
    out.append(decimal.exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(decimal.exponent);
    if (magnitude < 100)
        out.append('0');
    if (magnitude < 10)
        out.append('0');
    appendExponent(out, magnitude);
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
