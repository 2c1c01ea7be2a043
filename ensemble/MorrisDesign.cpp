// SPDX-License-Identifier: GPL-3.0-or-later
// Building Morris trajectories.
#include "ensemble/MorrisDesign.h"

#include "ensemble/SeededRandom.h"

#include <numeric>
#include <utility>
#include <vector>

namespace kestrin {

// Builds trajectories that cross a grid on the unit cube by moving one factor at a time.
// morrisDelta gives the step, 4 / 6 for 4 levels, and morrisDesign appends each trajectory as g +
// 1 consecutive rows. All draws come from one generator, so changing their order changes the
// design a seed gives.
double morrisDelta(int levels)
{
    return levels / (2.0 * (levels - 1));
}

UnitDesign morrisDesign(const Factors& factors, std::size_t trajectories, int levels, std::uint64_t seed)
{
    const std::size_t d = factors.columns();
    const auto g = static_cast<std::size_t>(factors.count());
    const double delta = morrisDelta(levels);
    // Starts at or below 1 - delta: the levels 0 .. L/2 - 1 for an even L.
    const auto startLevels = static_cast<std::size_t>(levels - levels / 2);
    SeededRandom random(seed);

    UnitDesign design;
    design.columns = d;
    design.values.reserve(trajectories * (g + 1) * d);
    std::vector<double> low(d);
    std::vector<bool> upward(g);
    std::vector<std::size_t> order(g);
    std::vector<double> point(d);
    for (std::size_t t = 0; t < trajectories; ++t) {
        // With 4 levels startLevels is 2, so `low` is 0 or 1/3 and low + delta is 2/3 or 1, still
        // within the unit interval.
        for (double& x : low)
            x = static_cast<double>(random.below(startLevels)) / (levels - 1);
        for (std::size_t j = 0; j < g; ++j)
            upward[j] = random.below(2) == 1;
        std::iota(order.begin(), order.end(), std::size_t{0});
        for (std::size_t j = g; j > 1; --j) // Fisher-Yates, with the portable draw
            std::swap(order[j - 1], order[random.below(j)]);

        // A factor due to move down starts at the upper end, so its single step lands on `low`.
        for (std::size_t c = 0; c < d; ++c)
            point[c] = upward[static_cast<std::size_t>(factors.factorOfColumn[c])] ? low[c] : low[c] + delta;
        design.values.insert(design.values.end(), point.begin(), point.end());
        for (std::size_t step = 0; step < g; ++step) {
            const auto factor = static_cast<int>(order[step]);
            // The exact comparison holds because point[c] is only ever set to low[c] or low[c] +
            // delta.
            for (std::size_t c = 0; c < d; ++c)
                if (factors.factorOfColumn[c] == factor)
                    point[c] = point[c] == low[c] ? low[c] + delta : low[c];
            design.values.insert(design.values.end(), point.begin(), point.end());
        }
    }
    return design;
}

} // namespace kestrin
