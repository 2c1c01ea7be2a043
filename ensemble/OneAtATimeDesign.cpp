// SPDX-License-Identifier: GPL-3.0-or-later
// Building the one-at-a-time design.
#include "ensemble/OneAtATimeDesign.h"

namespace kestrin {

// Writes the median row, then each factor's six quantile rows in factor order; oneAtATimeIndices
// finds the run of factor j at quantile p by this order, as row 1 + 6j + p.
UnitDesign oneAtATimeDesign(const Factors& factors)
{
    UnitDesign design;
    design.columns = factors.columns();
    design.values.assign(design.columns, 0.5);
    for (int j = 0; j < factors.count(); ++j)
        for (double q : kSigmaQuantiles)
            for (std::size_t c = 0; c < design.columns; ++c)
                design.values.push_back(factors.factorOfColumn[c] == j ? q : 0.5);
    return design;
}

} // namespace kestrin
