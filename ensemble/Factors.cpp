// SPDX-License-Identifier: GPL-3.0-or-later
// Grouping the varied parameters into the factors a design moves.
#include "ensemble/Factors.h"

#include <algorithm>

namespace kestrin {

Factors factorsOf(const std::vector<ParameterRange>& ranges)
{
    Factors factors;
    for (const ParameterRange& range : ranges) {
        const std::string& name = range.group.empty() ? range.symbol : range.group;
        const auto found = std::find(factors.names.begin(), factors.names.end(), name);
        // Taken before the name is appended: for a new name the search ends at end(), so the
        // distance is the index that push_back is about to give it. Columns with groups A, none
        // (symbol k) and A give names {A, k} and factorOfColumn {0, 1, 0}.
        factors.factorOfColumn.push_back(static_cast<int>(found - factors.names.begin()));
        if (found == factors.names.end())
            factors.names.push_back(name);
    }
    return factors;
}

Factors ungroupedFactors(std::size_t columns)
{
    Factors factors;
    for (std::size_t i = 0; i < columns; ++i) {
        // Names count from 1, factors from 0: column 0 is x1.
        factors.names.push_back(std::string("x").append(std::to_string(i + 1)));
        factors.factorOfColumn.push_back(static_cast<int>(i));
    }
    return factors;
}

} // namespace kestrin
