// SPDX-License-Identifier: GPL-3.0-or-later
// Checking the calibration loop's limits.
#include "calibrator/LoopLimits.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kestrin {

namespace {

// Both parsers read the text with from_chars, which skips no leading blanks and ignores the
// locale, and throw an ELoopLimit quoting the text as typed unless every character was used and
// the value is in range.
std::string quoted(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

} // namespace

double stopCriterionPercentFromText(std::string_view text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars reads "inf" and "nan" as numbers, so isfinite has to turn them away. "5%" stops
    // at the percent sign, which leaves ptr short of end.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        throw ELoopLimit(quoted(text) + " is not a number.");
    // Below 0 the largest change of a pass could never fall under it.
    if (value < 0)
        throw ELoopLimit(quoted(text) + " is negative: the criterion is a percentage of 0 or more.");
    return value;
}

int maxPassesFromText(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // "2.5" stops at the point and is refused for its rest; a number too large for an int sets ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < 1)
        throw ELoopLimit(quoted(text) + " is not a whole number of at least 1.");
    return value;
}

} // namespace kestrin
