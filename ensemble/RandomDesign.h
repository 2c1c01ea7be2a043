// SPDX-License-Identifier: GPL-3.0-or-later
// The designs of uncertainty ensembles: Latin hypercube and plain Monte Carlo samples.
#pragma once

#include "ensemble/UnitDesign.h"

#include <cstddef>
#include <cstdint>

namespace kestrin {

// Each column takes one value in each of the `size` equal strata, in a random order.
UnitDesign latinHypercubeDesign(std::size_t columns, std::size_t size, std::uint64_t seed);

// Independent uniform values.
UnitDesign monteCarloDesign(std::size_t columns, std::size_t size, std::uint64_t seed);

} // namespace kestrin
