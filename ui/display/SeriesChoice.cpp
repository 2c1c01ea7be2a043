// SPDX-License-Identifier: GPL-3.0-or-later
// Which output columns the display offers and plots.
#include "ui/display/SeriesChoice.h"

#include "files/OutputCells.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kestrin {

namespace {

// The list shows one column per this many pixels.
constexpr int seriesColumnWidth = 200;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold for bytes outside ASCII.
char lowered(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only the ends of the view move and nothing is copied, so the result is valid just as long as the
// text it was given.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::vector<std::string> SeriesChoice::sortedNames(const OutputCells& cells)
{
    std::vector<std::string> names;
    for (std::size_t column = 0; column < cells.columnCount(); ++column)
        names.push_back(cells.name(column));
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return lowered(x) < lowered(y); });
    });
    return names;
}

// Takes the selection first, so a selected series passes whatever the filter says.
bool SeriesChoice::listed(std::string_view name, std::string_view filter, bool selected)
{
    return selected || matches(name, filter);
}

int SeriesChoice::nextColumn(const OutputCells& cells, std::string_view filter, int after)
{
    const int count = static_cast<int>(cells.columnCount());
    // A blank filter has to be turned away here, because matches accepts every name for it.
    if (trimmed(filter).empty() || count == 0)
        return -1;
    for (int step = 1; step <= count; ++step) {
        // The second remainder brings a negative sum into range. With 5 columns, after = 4 and
        // step = 1 give 0, as do after = -1 and step = 1. The last step returns to the column
        // started from, so a sole match is found again.
        const int column = ((after + step) % count + count) % count;
        if (matches(cells.name(static_cast<std::size_t>(column)), filter))
            return column;
    }
    return -1;
}

bool SeriesChoice::matches(std::string_view name, std::string_view filter)
{
    const std::string_view wanted = trimmed(filter);
    if (wanted.empty())
        return true;
    const auto found = std::search(name.begin(), name.end(), wanted.begin(), wanted.end(),
                                   [](char x, char y) { return lowered(x) == lowered(y); });
    return found != name.end();
}

int SeriesChoice::listColumns(int width)
{
    // Rounds to the nearest whole number: 700 pixels give 3.5 and so 4 columns, while 90 give 0,
    // raised to 1.
    return std::max(1, static_cast<int>(std::nearbyint(width / double(seriesColumnWidth))));
}

std::size_t SeriesChoice::select(const std::vector<std::string>& selectedInListOrder)
{
    // For 12 names, 10 replace the former selection and 2 is returned.
    const std::size_t kept = std::min(selectedInListOrder.size(), maxSeries);
    mSelected.assign(selectedInListOrder.begin(), selectedInListOrder.begin() + static_cast<std::ptrdiff_t>(kept));
    return selectedInListOrder.size() - kept;
}

} // namespace kestrin
