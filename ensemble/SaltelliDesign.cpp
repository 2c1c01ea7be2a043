// SPDX-License-Identifier: GPL-3.0-or-later
// Building Saltelli's design from a Sobol' sequence.
#include "ensemble/SaltelliDesign.h"

#include "ensemble/SeededRandom.h"

#include <boost/random/sobol.hpp>

#include <algorithm>
#include <bit>
#include <vector>

namespace kestrin {

std::size_t saltelliBlockSize(int factors, bool secondOrder)
{
    // Three factors give 5 rows, or 8 with second order.
    const auto g = static_cast<std::size_t>(factors);
    return secondOrder ? 2 * g + 2 : g + 2;
}

UnitDesign saltelliDesign(const Factors& factors, std::size_t baseSamples, bool secondOrder,
                          std::optional<std::uint64_t> scrambleSeed)
{
    const std::size_t d = factors.columns();
    const int g = factors.count();
    boost::random::sobol sequence(2 * d);
    // The plain sequence starts at its centre, where A = B and a base point's runs are all one
    // run: as SALib does, the points before the power of two at or above N are skipped, which
    // leaves N points that keep the sequence's balance when N is a power of two.
    if (!scrambleSeed)
        sequence.seed(std::max<std::size_t>(2, std::bit_ceil(baseSamples)) - 1);
    std::vector<boost::random::sobol::result_type> shifts(2 * d, 0);
    if (scrambleSeed) {
        SeededRandom random(*scrambleSeed);
        for (auto& shift : shifts)
            shift = random.bits();
    }

    UnitDesign design;
    design.columns = d;
    design.values.reserve(baseSamples * saltelliBlockSize(g, secondOrder) * d);
    std::vector<double> a(d);
    std::vector<double> b(d);
    auto appendMixed = [&](const std::vector<double>& base, const std::vector<double>& other, int factor) {
        for (std::size_t c = 0; c < d; ++c)
            design.values.push_back(factors.factorOfColumn[c] == factor ? other[c] : base[c]);
    };
    for (std::size_t i = 0; i < baseSamples; ++i) {
        for (std::size_t c = 0; c < 2 * d; ++c) {
            // 53 of the generator's 64 bits make the double; the rest are below its precision.
            const double u = static_cast<double>((sequence() ^ shifts[c]) >> 11) * 0x1p-53;
            (c < d ? a[c] : b[c - d]) = u;
        }
        design.values.insert(design.values.end(), a.begin(), a.end());
        for (int j = 0; j < g; ++j)
            appendMixed(a, b, j);
        if (secondOrder)
            for (int j = 0; j < g; ++j)
                appendMixed(b, a, j);
        design.values.insert(design.values.end(), b.begin(), b.end());
    }
    return design;
}

} // namespace kestrin
