// SPDX-License-Identifier: GPL-3.0-or-later
// Which output columns the display offers and plots: the series names in list order, what the
// find box lets through, the selection cut to the most a chart holds, and the independent
// series. Plain data, so the rules hold without a window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class OutputCells;

class SeriesChoice {
public:
    static constexpr std::size_t maxSeries = 10;

    // Every column's name, sorted without regard to case; names that compare equal keep the
    // table's order.
    static std::vector<std::string> sortedNames(const OutputCells& cells);

    // Whether a series stays listed while the find box holds `filter`: every series for a
    // blank filter, else those whose name holds it, whatever the case, and those selected, so
    // nothing plotted is out of sight.
    static bool listed(std::string_view name, std::string_view filter, bool selected);
    // Whether `name` holds what a find box holds, blanks around it ignored, whatever the case;
    // a blank filter matches every name.
    static bool matches(std::string_view name, std::string_view filter);
    // The first column after `after` (wrapping round) whose name matches `filter`, for the
    // table's find box; -1 when none does or the filter is blank.
    static int nextColumn(const OutputCells& cells, std::string_view filter, int after);

    // The number of columns a series list of `width` pixels is laid out in: one per 200
    // pixels, at least one.
    static int listColumns(int width);

    // Takes the names selected, in list order, as the series to plot; keeps the first ten and
    // returns how many were left out.
    std::size_t select(const std::vector<std::string>& selectedInListOrder);
    void clearSelection() { mSelected.clear(); }
    const std::vector<std::string>& selected() const { return mSelected; }

    // The column the series are plotted against; "Time" at first.
    const std::string& xSeries() const { return mXSeries; }
    void setXSeries(const std::string& name) { mXSeries = name; }

private:
    std::vector<std::string> mSelected;
    std::string mXSeries = "Time";
};

} // namespace kestrin
