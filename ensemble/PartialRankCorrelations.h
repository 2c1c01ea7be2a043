// SPDX-License-Identifier: GPL-3.0-or-later
// Partial rank correlation coefficients (PRCC) of an uncertainty ensemble's parameters with a
// measure, with Fisher z 95 % intervals: how strongly, and in which direction, the measure
// rises with each parameter once the others' monotone effects are taken out.
#pragma once

#include "ensemble/IndexEstimates.h"
#include "ensemble/UnitDesign.h"

#include <span>
#include <string>
#include <vector>

namespace kestrin {

// One "PRCC" index per column of `values` (named by `names`), over the members whose output is
// finite; ties share their mean rank. An output or a column without spread, or columns that
// determine one another, give NaN; so do intervals with no more members than columns + 2.
// blocksUsed and blocksDropped count the members.
IndexEstimates partialRankCorrelations(const UnitDesign& values, const std::vector<std::string>& names,
                                       std::span<const double> outputs);

// The ranks (1 to n, ties given their mean rank) of `values`.
std::vector<double> ranksOf(std::span<const double> values);

} // namespace kestrin
