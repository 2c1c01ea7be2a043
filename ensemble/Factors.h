// SPDX-License-Identifier: GPL-3.0-or-later
// The factors of a design: each group of the ranges file, or a parameter of its own, moves as one.
#pragma once

#include "ensemble/ParameterRange.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

struct Factors {
    std::vector<std::string> names;    // a group's name or a lone parameter's symbol, in order of first appearance
    std::vector<int> factorOfColumn;   // for each varied parameter (column of the design), its factor

    int count() const { return static_cast<int>(names.size()); }
    std::size_t columns() const { return factorOfColumn.size(); }
};

Factors factorsOf(const std::vector<ParameterRange>& ranges);

// Every parameter a factor of its own, as for test functions.
Factors ungroupedFactors(std::size_t columns);

} // namespace kestrin
