// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's tick placement and label texts.
#include "ui/display/AxisTicker.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kestrin {

namespace {

// More ticks than this would blacken the axis; an increment that asks for them is ignored.
constexpr double maxTicks = 200.0;

std::string fixedText(double value, int decimals)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return std::to_string(value);
    return std::string(text, result.ptr);
}

} // namespace

QString axisLabel(double value, AxisLabelFormat format)
{
    if (!std::isfinite(value))
        return {};
    const int decimals = format == AxisLabelFormat::GroupedOneDecimal ? 1 : 5;
    std::string text = fixedText(value, decimals);
    // A value that rounds to zero shows no sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    const bool negative = text.front() == '-';
    const std::size_t digitsStart = negative ? 1 : 0;
    std::size_t point = text.find('.');
    if (format == AxisLabelFormat::UpToFiveDecimals) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    } else {
        for (std::size_t at = point; at > digitsStart + 3; at -= 3)
            text.insert(at - 3, 1, ',');
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

double AxisTicker::getTickStep(const QCPRange& range)
{
    if (mIncrement > 0 && range.size() / mIncrement <= maxTicks)
        return mIncrement;
    return QCPAxisTicker::getTickStep(range);
}

QString AxisTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    return axisLabel(tick, mFormat);
}

QString LogAxisTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    // Below the five decimals a power of ten would read as 0.
    if (tick != 0 && std::abs(tick) < 0.00001)
        return QString::fromLatin1("1E%1").arg(static_cast<int>(std::lround(std::log10(std::abs(tick)))));
    return axisLabel(tick, mFormat);
}

} // namespace kestrin
