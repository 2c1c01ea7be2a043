// SPDX-License-Identifier: GPL-3.0-or-later
// R-hat and the effective sample size against values computed by hand on fixed chains, and the
// effective size of chains whose autocorrelation is known.
#include "fitting/ChainDiagnostics.h"
#include "fitting/FitRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrin {
namespace {

TEST(ChainDiagnostics, MatchHandComputedValuesOnFixedChains)
{
    // Means 2 and 3, W = 1, B / n = 1/2, var+ = 2/3 + 1/2.
    EXPECT_NEAR(gelmanRubin({{1, 2, 3}, {2, 3, 4}}), std::sqrt(7.0 / 6), 1e-15);
    // Equal chains: B = 0, so R-hat = sqrt((n - 1) / n).
    EXPECT_NEAR(gelmanRubin({{1, 2, 3, 4}, {1, 2, 3, 4}}), std::sqrt(3.0 / 4), 1e-15);

    // W = 31/20, B / n = 1/8, var+ = 17/12; autocorrelations 1, -0.1676, 0.2, -0.4324, ...: the
    // first pair sums to 0.8324 and the second is negative, so tau = 2 * 0.8324 - 1 and
    // ESS = 12 / tau = 2040/113 (worked in exact fractions).
    const std::vector<std::vector<double>> chains{{1, 3, 2, 4, 3, 5}, {2, 1, 3, 2, 4, 3}};
    EXPECT_NEAR(gelmanRubin(chains), std::sqrt(85.0 / 93), 1e-15);
    EXPECT_NEAR(effectiveSampleSize(chains), 2040.0 / 113, 1e-12);
}

TEST(ChainDiagnostics, AreUndefinedOrBoundedWhereTheyCannotBeEstimated)
{
    EXPECT_TRUE(std::isnan(gelmanRubin({{1, 2, 3}})));
    EXPECT_TRUE(std::isnan(gelmanRubin({{1, 2, 3}, {1, 2}})));
    EXPECT_EQ(gelmanRubin({{2, 2}, {2, 2}}), 1.0);
    EXPECT_TRUE(std::isinf(gelmanRubin({{1, 1}, {2, 2}})));
    EXPECT_TRUE(std::isnan(effectiveSampleSize({{2, 2, 2, 2}, {2, 2, 2, 2}})));
    EXPECT_TRUE(std::isnan(effectiveSampleSize({{1, 2, 3}, {1, 2, 3}})));
}

// Four AR(1) chains x' = phi x + e have an autocorrelation time (1 + phi) / (1 - phi).
TEST(ChainDiagnostics, EffectiveSizeOfAutocorrelatedChains)
{
    for (const double phi : {0.0, 0.5, 0.9}) {
        SCOPED_TRACE(phi);
        FitRandom random(11);
        const std::size_t n = 20000;
        std::vector<std::vector<double>> chains(4);
        for (auto& chain : chains) {
            double x = random.normal() / std::sqrt(1 - phi * phi);
            for (std::size_t i = 0; i < n; ++i) {
                chain.push_back(x);
                x = phi * x + random.normal();
            }
        }
        const double expected = 4.0 * n * (1 - phi) / (1 + phi);
        EXPECT_NEAR(effectiveSampleSize(chains), expected, 0.1 * expected);
        EXPECT_LT(gelmanRubin(chains), 1.01);
    }
}

} // namespace
} // namespace kestrin
