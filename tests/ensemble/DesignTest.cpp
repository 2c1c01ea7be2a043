// SPDX-License-Identifier: GPL-3.0-or-later
// The designs' shapes: row counts and order, the factor each Morris step moves, groups, strata
// and reproducibility from the seed.
#include "ensemble/Factors.h"
#include "ensemble/MorrisDesign.h"
#include "ensemble/RandomDesign.h"
#include "ensemble/SaltelliDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace kestrin {
namespace {

// Three parameters, the first two moving together as group "g".
Factors groupedFactors()
{
    const std::vector<ParameterRange> ranges{{.symbol = "a", .group = "g"}, {.symbol = "b", .group = ""}, {.symbol = "c", .group = "g"}};
    return factorsOf(ranges);
}

TEST(DesignTest, FactorsTakeGroupNamesInOrderOfFirstAppearance)
{
    const Factors factors = groupedFactors();
    // A parameter without a group becomes a factor under its own symbol. factorOfColumn maps each
    // column to its factor, here a and c to 0 and b to 1.
    EXPECT_EQ(factors.names, (std::vector<std::string>{"g", "b"}));
    EXPECT_EQ(factors.factorOfColumn, (std::vector<int>{0, 1, 0}));
}

TEST(DesignTest, SaltelliRowsFollowSalibsOrder)
{
    for (bool secondOrder : {false, true}) {
        SCOPED_TRACE(secondOrder);
        const Factors factors = groupedFactors();
        const UnitDesign design = saltelliDesign(factors, 16, secondOrder);
        const std::size_t block = secondOrder ? 6 : 4; // g = 2 factors
        ASSERT_EQ(design.rows(), 16 * block);
        for (std::size_t i = 0; i < 16; ++i) {
            const auto a = design.row(i * block);
            const auto b = design.row(i * block + block - 1);
            for (int j = 0; j < 2; ++j) {
                const auto ab = design.row(i * block + 1 + static_cast<std::size_t>(j));
                for (std::size_t c = 0; c < 3; ++c) {
                    const bool moved = factors.factorOfColumn[c] == j;
                    EXPECT_EQ(ab[c], moved ? b[c] : a[c]);
                    if (secondOrder) {
                        EXPECT_EQ(design.row(i * block + 3 + static_cast<std::size_t>(j))[c], moved ? a[c] : b[c]);
                    }
                }
            }
        }
    }
}

TEST(DesignTest, ThePlainSobolSequenceSkipsItsCentreAndKeepsItsBalance)
{
    // At the centre A = B, and a base point's runs would all be one run.
    for (std::size_t n : {1, 2, 8, 16}) {
        const UnitDesign plain = saltelliDesign(ungroupedFactors(3), n, false);
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = plain.row(i * 5);
            const auto b = plain.row(i * 5 + 4);
            EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin())) << "N " << n << ", base point " << i;
        }
    }
    // With N a power of two, each column of A and of B has one value in each N-th of [0, 1).
    const std::size_t n = 16;
    const UnitDesign design = saltelliDesign(ungroupedFactors(3), n, false);
    for (std::size_t row : {std::size_t(0), std::size_t(4)})
        for (std::size_t c = 0; c < 3; ++c) {
            std::vector<int> counts(n, 0);
            for (std::size_t i = 0; i < n; ++i)
                ++counts[static_cast<std::size_t>(design.row(i * 5 + row)[c] * static_cast<double>(n))];
            EXPECT_EQ(counts, std::vector<int>(n, 1)) << "row " << row << ", column " << c;
        }
}

TEST(DesignTest, ScramblingDependsOnTheSeedOnly)
{
    const Factors factors = ungroupedFactors(3);
    EXPECT_EQ(saltelliDesign(factors, 32, false, 5).values, saltelliDesign(factors, 32, false, 5).values);
    EXPECT_NE(saltelliDesign(factors, 32, false, 5).values, saltelliDesign(factors, 32, false, 6).values);
    // Leaving out the seed gives the plain sequence, which must differ from a scrambled one.
    EXPECT_NE(saltelliDesign(factors, 32, false, 5).values, saltelliDesign(factors, 32, false).values);
}

TEST(DesignTest, EachMorrisStepMovesOneFactorByDeltaOnTheGrid)
{
    const Factors factors = groupedFactors();
    const int levels = 4;
    // With 4 levels the grid is 0, 1/3, 2/3, 1, and delta is 4 / (2 x 3) = 2/3, two grid steps.
    const double delta = morrisDelta(levels);
    EXPECT_DOUBLE_EQ(delta, 2.0 / 3.0);
    const UnitDesign design = morrisDesign(factors, 20, levels, 11);
    // A trajectory has a starting row and one row per factor, so 20 trajectories of 2 factors need
    // 20 x 3 rows.
    ASSERT_EQ(design.rows(), 20u * 3u);
    for (std::size_t t = 0; t < 20; ++t) {
        std::set<int> moved;
        for (std::size_t s = 1; s <= 2; ++s) {
            const auto before = design.row(t * 3 + s - 1);
            const auto after = design.row(t * 3 + s);
            std::set<int> movedNow;
            double change = 0.0; // a group moves one way
            for (std::size_t c = 0; c < 3; ++c) {
                // The comparison is exact, so a column that does not move must be carried over
                // from the row before without being recomputed.
                if (after[c] == before[c])
                    continue;
                // The set holds factors, not columns, so a and c moving together count as one
                // move.
                movedNow.insert(factors.factorOfColumn[c]);
                EXPECT_NEAR(std::abs(after[c] - before[c]), delta, 1e-15);
                if (change != 0.0) {
                    // From the second moved column on, the direction must match the one before it.
                    EXPECT_EQ(after[c] > before[c], change > 0.0);
                }
                change = after[c] - before[c];
            }
            // This must be fatal, because the next line dereferences begin(), which is invalid for
            // an empty set.
            ASSERT_EQ(movedNow.size(), 1u);
            moved.insert(*movedNow.begin());
        }
        EXPECT_EQ(moved.size(), 2u); // each factor once per trajectory
        for (std::size_t r = t * 3; r < t * 3 + 3; ++r)
            for (double x : design.row(r)) {
                EXPECT_GE(x, 0.0);
                EXPECT_LE(x, 1.0);
                // A value on the grid times 3 is a whole number; the tolerance allows for rounding
                // in thirds.
                EXPECT_NEAR(x * (levels - 1), std::round(x * (levels - 1)), 1e-12);
            }
    }
    EXPECT_EQ(design.values, morrisDesign(factors, 20, levels, 11).values);
}

TEST(DesignTest, LatinHypercubePutsOneValueInEachStratum)
{
    const UnitDesign design = latinHypercubeDesign(3, 50, 4);
    ASSERT_EQ(design.rows(), 50u);
    for (std::size_t c = 0; c < 3; ++c) {
        std::set<int> strata;
        // Multiplying by 50 and cutting off the fraction gives the stratum: 0.37 falls in 18.
        // Fifty rows with 50 different strata leave none empty and none used twice.
        for (std::size_t r = 0; r < 50; ++r)
            strata.insert(static_cast<int>(design.row(r)[c] * 50));
        EXPECT_EQ(strata.size(), 50u);
    }
    // Plain random sampling promises nothing about strata, so only the row count and the
    // dependence on the seed are tested.
    const UnitDesign random = monteCarloDesign(3, 50, 4);
    EXPECT_EQ(random.rows(), 50u);
    EXPECT_EQ(random.values, monteCarloDesign(3, 50, 4).values);
    EXPECT_NE(random.values, monteCarloDesign(3, 50, 5).values);
}

} // namespace
} // namespace kestrin
