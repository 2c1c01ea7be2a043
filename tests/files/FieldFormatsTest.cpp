// SPDX-License-Identifier: GPL-3.0-or-later
// The field formats, their boundary values and their round trips through the number reader.
#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <limits>
#include <string>

namespace kestrin {
namespace {

// Checks number formatting and parsing in two ways: tables of hand-written pairs fix the result at
// chosen boundaries, and seeded random sweeps compare it with std::to_chars and std::from_chars.
// The same pair type serves both directions, value to text for the formats and text to value for
// the reader. Refused input is turned into its message by one helper, so a refusal is compared
// like any other result. The tests share only constants and helpers, so their order does not
// matter.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Negating it flips only the sign bit, which the -NAN case needs. A NaN equals nothing, itself
// included, so it fits only the tables that compare texts.
const double kNan = std::nan("");

struct FormatCase {
    double value;
    const char* text;
};

TEST(FieldFormats, E15)
{
    // Fifteen significant digits are one before the point and fourteen after, with a signed
    // exponent of three digits. Negative zero loses its sign, and a run of nines carries into the
    // next power of ten instead of giving a mantissa of 10.
    const FormatCase cases[] = {
        {150.0, "1.50000000000000E+002"},
        {-150.0, "-1.50000000000000E+002"},
        {0.0, "0.00000000000000E+000"},
        {-0.0, "0.00000000000000E+000"},
        {1.0, "1.00000000000000E+000"},
        {0.1, "1.00000000000000E-001"},
        {2.0 / 3.0, "6.66666666666667E-001"},
        {1e100, "1.00000000000000E+100"},
        {1e-100, "1.00000000000000E-100"},
        {-1e-100, "-1.00000000000000E-100"},
        {9.9999999999999999e99, "1.00000000000000E+100"},
        {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {kInf, "INF"},
        {-kInf, "-INF"},
        {kNan, "NAN"},
        {-kNan, "-NAN"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(E15(c.value).view(), c.text) << c.text;
}

TEST(FieldFormats, E13)
{
    // Two digits fewer than E15, so 2/3 is rounded up at the twelfth decimal.
    const FormatCase cases[] = {
        {150.0, "1.500000000000E+002"},
        {0.0, "0.000000000000E+000"},
        {-2.5e-7, "-2.500000000000E-007"},
        {2.0 / 3.0, "6.666666666667E-001"},
        {1e100, "1.000000000000E+100"},
        {1e-100, "1.000000000000E-100"},
        {kInf, "INF"},
        {kNan, "NAN"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(E13(c.value).view(), c.text) << c.text;
}

TEST(FieldFormats, G15SwitchesNotationAtItsBounds)
{
    // Plain notation holds from 0.0001 up to, but not including, 1E15. Trailing zeros are dropped
    // and the exponent has neither plus sign nor padding. The double 0.1 + 0.2 lies slightly above
    // 0.3, but the difference is beyond the 15th digit.
    const FormatCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {1.25, "1.25"},
        {-1.25, "-1.25"},
        {100.0, "100"},
        {36500.0, "36500"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {1234567.25, "1234567.25"},
        {0.0001, "0.0001"},
        {-0.0001, "-0.0001"},
        {0.00009, "9E-5"},
        {0.000015, "1.5E-5"},
        {-0.000015, "-1.5E-5"},
        {999999999999999.0, "999999999999999"},
        {999999999999999.9, "1E15"}, // rounds up to 15 digits, so takes the exponent form
        {1e15, "1E15"},
        {-1e15, "-1E15"},
        {1e20, "1E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1e100, "1E100"},
        {1e-100, "1E-100"},
        {kInf, "INF"},
        {-kInf, "-INF"},
        {kNan, "NAN"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(G15(c.value).view(), c.text) << c.text;
}

TEST(FieldFormats, GeneralFormWithFewerDigitsSwitchesAtTheirPower)
{
    EXPECT_EQ(formatGeneral(99999.0, 5).view(), "99999");
    EXPECT_EQ(formatGeneral(123456.0, 5).view(), "1.2346E5");
    // The notation follows the rounded value: 99999.5 is below 100000 but rounds to it in five
    // digits, so it takes the exponent form.
    EXPECT_EQ(formatGeneral(99999.5, 5).view(), "1E5");
    EXPECT_EQ(formatGeneral(12.345678, 5).view(), "12.346");
}

TEST(FieldFormats, TextFieldsAreCutAndPaddedTo25)
{
    EXPECT_EQ(L25("abc"), "abc" + std::string(22, ' '));
    EXPECT_EQ(R25("abc"), std::string(22, ' ') + "abc");
    EXPECT_EQ(L25(""), std::string(25, ' '));
    EXPECT_EQ(L25("1234567890123456789012345"), "1234567890123456789012345");
    EXPECT_EQ(L25("1234567890123456789012345678"), "1234567890123456789012345");
    // Right alignment changes only the padding: a text that is too long still loses its end, not
    // its beginning.
    EXPECT_EQ(R25("1234567890123456789012345678"), "1234567890123456789012345");

    std::string line = "x";
    // The number takes 19 characters, so six blanks go before it to fill the 25, after what the
    // line already holds.
    appendR25(line, E13(150.0));
    EXPECT_EQ(line, "x      1.500000000000E+002");
}

TEST(FieldFormats, ParseNumberAcceptsTheFilesNotation)
{
    // The comparison is exact, so the reader must give the very double the compiler makes of the
    // literal, down to the smallest subnormal.
    const FormatCase cases[] = {
        {1.5, "1.5"},
        {-1.5, "-1.5"},
        {1.5, "+1.5"},
        {150.0, "1.50000000000000E+002"},
        {-1e-100, "-1.00000000000000E-100"},
        {1e5, "1e5"},
        {0.5, ".5"},
        {5.0, "5."},
        {0.0, "0"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
    // Negative zero equals zero, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(parseNumber("-0.0")));
}

// The message of the ParseError for `text`, or "accepted"; the error must name the text.
std::string parseFailure(const char* text)
{
    try {
        parseNumber(text);
    } catch (const ParseError& error) {
        EXPECT_EQ(error.text(), text);
        return error.what();
    }
    // Reached only when nothing was thrown; the word matches no expected message, so the caller's
    // comparison fails.
    return "accepted";
}

TEST(FieldFormats, ParseNumberRefusesEverythingElse)
{
    // INF and NAN are refused although the formats write them, and std::from_chars alone would
    // take such words. Trailing characters count too: 1.5x and 1,5 start with a valid number but
    // are refused as a whole.
    for (const char* text : {"abc", "INF", "-INF", "NAN", "inf", "nan", "infinity", "1.5x", "0x10", "1,5", "+-1",
                             "--1", "+", "-", ".", "E5", "1e", "1 5"})
        EXPECT_EQ(parseFailure(text), kInvalidNumber) << text;
    EXPECT_EQ(parseFailure(""), kMissingNumber);
    // Well formed but beyond the range of a double, so it gets a message of its own.
    EXPECT_EQ(parseFailure("1e999"), kNumberOutOfRange);
}

// What a format writes reads back as the value rounded to its digits; G15 and E15 keep the
// same 15 digits.
TEST(FieldFormats, RoundTripsKeepTheirSignificantDigits)
{
    // The large value stays a little below the greatest double on purpose: the maximum itself
    // becomes 1.79769313486232E+308 in 15 digits, which is greater than any double and could not
    // be read back.
    const double values[] = {1.0 / 3.0, -2.0 / 3.0, 1e100, 1e-100, 123456.789012345678, 0.000015, 1e15,
                             1.7976931348623e308, std::numeric_limits<double>::denorm_min(), -98765.4321e-200};
    for (const double value : values) {
        const double viaE15 = parseNumber(E15(value));
        // Rounding to 15 digits moves the mantissa by at most 5e-15, and the mantissa is at least
        // 1, so this bounds the relative error. For the smallest subnormal the tolerance
        // underflows to zero and the match must be exact.
        EXPECT_NEAR(viaE15, value, std::abs(value) * 5e-15) << value;
        // A decimal of 15 digits survives the way through a double, so a second pass must change
        // nothing.
        EXPECT_EQ(parseNumber(E15(viaE15)), viaE15) << value;
        EXPECT_EQ(parseNumber(G15(value)), viaE15) << value;
        EXPECT_NEAR(parseNumber(E13(value)), value, std::abs(value) * 5e-13) << value;
    }
}


// The exponent form straight from a correctly rounded conversion, as a reference.
std::string exactExponentForm(double value, int digits)
{
    std::array<char, 64> text{};
    // The precision counts the digits after the point, hence one less than the significant digits.
    // With 15 digits the longest form has 22 characters, so the buffer suffices.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific,
                                      digits - 1);
    std::string form(text.data(), result.ptr);
    // to_chars writes at least two exponent digits where the formats write three: 1.5e+02 has
    // exponent text 02, which becomes 002. The offset of 2 skips the e and the sign.
    const std::size_t e = form.find('e');
    std::string exponent = form.substr(e + 2);
    exponent.insert(0, 3 - std::min<std::size_t>(3, exponent.size()), '0');
    return form.substr(0, e) + "E" + form[e + 1] + exponent;
}

// Values are rounded by scaling or from their shortest form where that is safe; every kind of
// value must still come out as the correctly rounded digits, ties just past the last digit and
// neighbours of powers of ten included, at the magnitudes model values have and beyond.
TEST(FieldFormats, ExponentFormsAreCorrectlyRounded)
{
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    std::uniform_int_distribution<int> modelExponent(-30, 45);
    std::uniform_int_distribution<std::int64_t> thirteenDigits(1000000000000, 9999999999999);
    std::vector<double> values;
    // Steps one double towards zero and one away from it; this holds for the positive values below
    // 1e300 passed here.
    const auto withNeighbours = [&values](double value) {
        values.push_back(value);
        values.push_back(std::nextafter(value, 0.0));
        values.push_back(std::nextafter(value, 1e300));
    };
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::bit_cast<double>(random())); // any bit pattern
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
        values.push_back(-mantissa(random) * std::pow(10.0, modelExponent(random)));
        // A tie on the 14th digit, and on the 16th.
        const std::string digits = std::to_string(thirteenDigits(random));
        const std::string power = std::string("e").append(std::to_string(modelExponent(random)));
        // With digits 1234567890123 this gives 12345678901235, halfway between two 13-digit
        // results; the next line gives 1234567890123135, halfway for 15 digits. The nearest double
        // may be the tie or lie on either side of it, so the neighbours are tested as well.
        withNeighbours(std::stod(digits + "5" + power));
        withNeighbours(std::stod(digits + "135" + power));
    }
    for (int power = -30; power <= 45; ++power) {
        const std::string tenToThe = std::string("e").append(std::to_string(power));
        withNeighbours(std::stod("1" + tenToThe));
        // Thirteen nines and a 5 are the tie at which E13 carries into the next power of ten; the
        // next line does the same for E15 with fifteen nines.
        withNeighbours(std::stod("9.9999999999995" + tenToThe));
        withNeighbours(std::stod("9.999999999999995" + tenToThe));
    }
    values.insert(values.end(), {9.9999999999999, 9.99999999999995, 9.999999999999951, 0.5, 1.25, 1e-320,
                                 std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()});
    for (double value : values) {
        // Random bit patterns include infinities and NaNs, whose reference text has no exponent to
        // take apart. Zero is left out because the reference would keep the sign of -0.0, which
        // the formats drop.
        if (!std::isfinite(value) || value == 0.0)
            continue;
        // ASSERT stops at the first mismatch; with over 900,000 values, EXPECT could flood the
        // log.
        ASSERT_EQ(std::string(E13(value)), exactExponentForm(value, 13)) << value;
        ASSERT_EQ(std::string(E15(value)), exactExponentForm(value, 15)) << value;
    }
}

// Numbers of up to 15 digits take a shortcut; it must give exactly the correctly rounded value,
// as from_chars does, in every format the files and the output table write.
TEST(FieldFormats, ParseNumberGivesTheCorrectlyRoundedValue)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        for (const FormattedNumber& text : {E13(value), E15(value), G15(value), formatGeneral(value, 6)}) {
            const std::string_view view = text.view();
            // Rounding to nearest is symmetric about zero, so the magnitude can be converted alone
            // and the sign put back afterwards.
            const bool negative = view.front() == '-';
            double expected = 0;
            std::from_chars(view.data() + (negative ? 1 : 0), view.data() + view.size(), expected);
            ASSERT_EQ(parseNumber(view), negative ? -expected : expected) << view;
        }
    }
    // Edges of such a shortcut: 1E22 is the last power of ten a double holds exactly,
    // 9007199254740993 is 2^53 + 1 and falls between two doubles, leading zeros are not
    // significant digits, and a zero must stay zero whatever its exponent.
    for (const char* text : {"0.000000000000000000000000123456789012345", "123456789012345678", "1.5E22",
                             "1.5E23", "9007199254740993", "000000000000000000001.5", "0E999"}) {
        double expected = 0;
        std::from_chars(text, text + std::strlen(text), expected);
        EXPECT_EQ(parseNumber(text), expected) << text;
    }
}

} // namespace
} // namespace kestrin
