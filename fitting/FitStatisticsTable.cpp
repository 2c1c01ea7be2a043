// SPDX-License-Identifier: GPL-3.0-or-later
// Fit statistics per treatment and state, and their file and terminal text.
#include "fitting/FitStatisticsTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace kestrin {

namespace {

// Scores each measured series against its simulated one, then each state with its treatments
// pooled, and renders the resulting rows as CSV or as aligned text. Both writers pass through
// cells(), which turns a row into eleven strings in the order of kColumns; they differ in layout
// and in how many digits a number keeps. Numbers are written with std::to_chars, so the locale
// never changes the decimal point, and NaN is caught first so that it has one spelling whatever
// its sign.
std::string numberText(double value, bool brief)
{
    if (std::isnan(value))
        return "nan";
    char buffer[32];
    // Brief numbers keep four significant digits: 0.123456 becomes 0.1235 and 12345.6 becomes
    // 1.235e+04.
    const auto result = brief ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::array<std::string, 11> cells(const FitStatisticsRow& row, bool brief)
{
    const FitStatistics& s = row.statistics;
    return {row.treatment,
            row.state,
            std::to_string(s.n),
            numberText(s.rmse, brief),
            numberText(s.bias, brief),
            numberText(s.nse, brief),
            numberText(s.kge.kge, brief),
            numberText(s.kge.r, brief),
            numberText(s.kge.alpha, brief),
            numberText(s.kge.beta, brief),
            numberText(s.r2, brief)};
}

// Position alone ties a name to its value: entry c heads the string that cells() puts at c, so a
// column must be added or moved in both places alike.
constexpr std::array<const char*, 11> kColumns{"treatment", "state", "n",    "rmse",  "bias", "nse",
                                               "kge",       "r",     "alpha", "beta", "r2"};

} // namespace

std::vector<FitStatisticsRow> fitStatisticsTable(const std::vector<MeasuredSeries>& measured,
                                                 const SimulatedSeries& simulated)
{
    if (simulated.size() != measured.size())
        throw std::invalid_argument("the simulated series do not match the measured ones");
    std::vector<FitStatisticsRow> rows;
    // Holds each state once, in order of first appearance, which sets the order of the pooled
    // rows.
    std::vector<std::string> states;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        if (simulated[i].size() != measured[i].values.size())
            throw std::invalid_argument("a simulated series does not match its measured one");
        rows.push_back({measured[i].treatment, measured[i].state, fitStatistics(simulated[i], measured[i].values)});
        if (std::find(states.begin(), states.end(), measured[i].state) == states.end())
            states.push_back(measured[i].state);
    }
    for (const std::string& state : states) {
        // Pooling joins the raw pairs instead of averaging the treatments' statistics: treatments
        // with 3 and 5 values give one row with n = 8, in which the longer series weighs more.
        // Both vectors grow in the same series order, which keeps each simulated value opposite
        // its measurement. A state measured in a single treatment gets this row too.
        std::vector<double> pooledSimulated;
        std::vector<double> pooledMeasured;
        for (std::size_t i = 0; i < measured.size(); ++i)
            if (measured[i].state == state) {
                pooledSimulated.insert(pooledSimulated.end(), simulated[i].begin(), simulated[i].end());
                pooledMeasured.insert(pooledMeasured.end(), measured[i].values.begin(), measured[i].values.end());
            }
        rows.push_back({kAllTreatments, state, fitStatistics(pooledSimulated, pooledMeasured)});
    }
    return rows;
}

std::string fitStatisticsCsv(const std::vector<FitStatisticsRow>& rows)
{
    std::string text;
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (c)
            text += ',';
        text += kColumns[c];
    }
    text += '\n';
    for (const FitStatisticsRow& row : rows) {
        const auto line = cells(row, false);
        for (std::size_t c = 0; c < line.size(); ++c) {
            if (c)
                text += ',';
            text += line[c];
        }
        text += '\n';
    }
    return text;
}

std::string fitStatisticsText(const std::vector<FitStatisticsRow>& rows)
{
    std::vector<std::array<std::string, 11>> lines;
    std::array<std::string, 11> heading;
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        heading[c] = kColumns[c];
    lines.push_back(heading);
    for (const FitStatisticsRow& row : rows)
        lines.push_back(cells(row, true));
    // A column is as wide as its longest cell, heading included, so all cells are formatted before
    // any text is joined. It also means the padding computed below cannot go under zero.
    std::array<std::size_t, 11> widths{};
    for (const auto& line : lines)
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    std::string text;
    for (const auto& line : lines) {
        std::string out;
        for (std::size_t c = 0; c < line.size(); ++c) {
            const std::string padding(widths[c] - line[c].size(), ' ');
            // Names to the left, numbers to the right.
            out += c < 2 ? line[c] + padding : padding + line[c];
            if (c + 1 < line.size())
                out += "  ";
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        text += out + '\n';
    }
    return text;
}

} // namespace kestrin
