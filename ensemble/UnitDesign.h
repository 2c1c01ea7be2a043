// SPDX-License-Identifier: GPL-3.0-or-later
// A design in the unit cube: one row per member, one column per varied parameter, each value the
// quantile at which that parameter's distribution is taken.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kestrin {

struct UnitDesign {
    std::size_t columns = 0;
    std::vector<double> values; // row after row

    std::size_t rows() const { return columns == 0 ? 0 : values.size() / columns; }
    std::span<const double> row(std::size_t i) const { return {values.data() + i * columns, columns}; }
    std::span<double> row(std::size_t i) { return {values.data() + i * columns, columns}; }
};

} // namespace kestrin
