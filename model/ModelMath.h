// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic rules the model's formulas are written in: its power function and rounding.
#pragma once

#include <cmath>
#include <cstdint>

namespace kestrin {

// Nearest whole number, halves to the even neighbour (200.5 -> 200, 201.5 -> 202), whatever
// the floating-point rounding mode; a double, so that no value can overflow an integer.
inline double nint(double x)
{
    // std::round takes halves away from zero; a tie goes to the even neighbour instead.
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

// a^n by repeated squaring, for a whole exponent; a negative n divides 1 by the product,
// so 0 to a negative power is a division by zero.
inline double wholePower(double a, std::int64_t n)
{
    const bool negative = n < 0;
    std::uint64_t remaining = negative ? static_cast<std::uint64_t>(-(n + 1)) + 1u : static_cast<std::uint64_t>(n);
    double result = 1.0;
    double factor = a;
    while (true) {
        if (remaining & 1u)
            result *= factor;
        remaining >>= 1u;
        if (remaining == 0)
            break;
        factor *= factor; // squared only when still needed, so no spurious overflow
    }
    return negative ? 1.0 / result : result;
}

// Makes sure `value` is computed here, on every path. The compiler treats a floating-point
// operation whose result goes unused, or is used on one branch only, as free to drop or to
// move into that branch; the model's faults must be raised wherever the formula stands.
inline void keepComputed(double value)
{
#if defined(__GNUC__)
    asm volatile("" : : "g"(value));
#endif
}

// a^b: 1 for b = 0; 0 for a = 0 and b > 0; the repeated product for a whole b (a negative a
// allowed); exp(b ln a) otherwise, which faults for a negative a. The base is computed even
// when the exponent makes it irrelevant, as the formulas are written.
inline double power(double a, double b)
{
    keepComputed(a);
    if (b == 0.0)
        return 1.0;
    if (a == 0.0 && b > 0.0)
        return 0.0;
    if (b == std::trunc(b) && std::fabs(b) <= 2147483647.0)
        return wholePower(a, static_cast<std::int64_t>(b));
    return std::exp(b * std::log(a));
}

} // namespace kestrin
