// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing Latin hypercube and Monte Carlo designs.
#include "ensemble/RandomDesign.h"

#include "ensemble/SeededRandom.h"

#include <numeric>
#include <utility>
#include <vector>

namespace kestrin {

// Fills designs row by row, column c of row i at i * columns + c, from one generator seeded per
// call, so changing the order of draws changes the design a seed gives.
UnitDesign latinHypercubeDesign(std::size_t columns, std::size_t size, std::uint64_t seed)
{
    SeededRandom random(seed);
    UnitDesign design;
    design.columns = columns;
    design.values.resize(columns * size);
    std::vector<std::size_t> strata(size);
    for (std::size_t c = 0; c < columns; ++c) {
        std::iota(strata.begin(), strata.end(), std::size_t{0});
        // Shuffles from the end, swapping into place i - 1 an entry drawn from the first i.
        for (std::size_t i = size; i > 1; --i)
            std::swap(strata[i - 1], strata[random.below(i)]);
        // With size 4, stratum 2 and a draw of 0.5 give 0.625.
        for (std::size_t i = 0; i < size; ++i)
            design.values[i * columns + c] = (static_cast<double>(strata[i]) + random.uniform()) / static_cast<double>(size);
    }
    return design;
}

UnitDesign monteCarloDesign(std::size_t columns, std::size_t size, std::uint64_t seed)
{
    SeededRandom random(seed);
    UnitDesign design;
    design.columns = columns;
    design.values.resize(columns * size);
    for (double& value : design.values)
        value = random.uniform();
    return design;
}

} // namespace kestrin
