// SPDX-License-Identifier: GPL-3.0-or-later
// First-order, total and second-order Sobol' indices from the outputs of a Saltelli design:
// Saltelli (2010) for the first order, Jansen (1999) for the total, as SALib estimates them,
// with bootstrap intervals over the base points.
#pragma once

#include "ensemble/Factors.h"
#include "ensemble/IndexEstimates.h"

#include <cstdint>
#include <span>

namespace kestrin {

// `outputs` holds one value per row of the design, in its order; a value that is not finite
// marks a failed member, and its base point is dropped whole. Gives S1 and ST for each factor,
// then S2 for each pair when `secondOrder`; the intervals come from `resamples` resamplings of
// the kept base points drawn with `seed`. With no base point left, there are no indices.
IndexEstimates sobolIndices(const Factors& factors, std::span<const double> outputs, bool secondOrder,
                            int resamples, std::uint64_t seed);

} // namespace kestrin
