// SPDX-License-Identifier: GPL-3.0-or-later
// Morris's elementary-effects design: r trajectories of g + 1 points on a grid of L levels, each
// step moving one factor (all the columns of a group together) by delta = L / (2 (L - 1)).
#pragma once

#include "ensemble/Factors.h"
#include "ensemble/UnitDesign.h"

#include <cstddef>
#include <cstdint>

namespace kestrin {

// Each trajectory draws, for each column, a start on the levels 0 .. 1 - delta and, for each
// factor, a direction, then moves the factors in a random order; rows are trajectory after
// trajectory. A moved column goes from x to x + delta or back, so every value stays on the grid.
UnitDesign morrisDesign(const Factors& factors, std::size_t trajectories, int levels, std::uint64_t seed);

// The unit-space step of the design's levels.
double morrisDelta(int levels);

} // namespace kestrin
