// SPDX-License-Identifier: GPL-3.0-or-later
// Filling short gaps of the standard series by straight lines, and refusing the long ones.
#pragma once

#include "exchange/MetSeries.h"

#include <array>
#include <cstddef>

namespace kestrin {

// Days filled per quantity.
using FilledDays = std::array<std::size_t, kMetQuantities>;

// Fills every run of missing days of a quantity the source provides that is at most `maxDays`
// long and has a value on both sides, on the straight line between them. Throws
// std::runtime_error naming the quantity's driver and the dates of the first gap that is
// longer, or that touches the series' start or end (there is nothing to draw the line from).
FilledDays fillGaps(MetSeries& series, int maxDays);

} // namespace kestrin
