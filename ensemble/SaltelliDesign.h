// SPDX-License-Identifier: GPL-3.0-or-later
// Saltelli's design for first-order, total (and second-order) Sobol' indices, in SALib's row
// order: for each base point, A, AB_1 .. AB_g, [BA_1 .. BA_g], B, where AB_j is A with factor j's
// columns taken from B and BA_j the other way round.
#pragma once

#include "ensemble/Factors.h"
#include "ensemble/UnitDesign.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrin {

// Rows per base point: g + 2, or 2g + 2 with second-order indices.
std::size_t saltelliBlockSize(int factors, bool secondOrder);

// A and B are the two halves of the points of a Sobol' sequence (Boost.Random's generator, of
// twice the columns' dimension). The plain sequence is taken from its point 2^m on, 2^m the
// power of two at or above N (at least 2), as SALib takes it: its first points (the all-zero
// one, then the centre, where A = B) would give runs that tell nothing. With a scramble seed,
// the sequence is taken from its start and each dimension given a random digital shift (an
// exclusive or with random bits), which keeps the sequence's balance and makes repeated designs
// independent.
UnitDesign saltelliDesign(const Factors& factors, std::size_t baseSamples, bool secondOrder,
                          std::optional<std::uint64_t> scrambleSeed = std::nullopt);

} // namespace kestrin
