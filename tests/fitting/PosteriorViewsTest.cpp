// SPDX-License-Identifier: GPL-3.0-or-later
// What the views of a sampled posterior are drawn from: each prior's density integrating to one
// and agreeing with its log-density, the pairs of factors ranked by correlation, and R-hat over
// the generations against R-hat of the same windows cut by hand.
#include "fitting/ChainDiagnostics.h"
#include "fitting/FitStatistics.h"
#include "fitting/PosteriorDraws.h"
#include "fitting/RhatHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrin {
namespace {

TEST(PriorDensity, IntegratesToOneAndFollowsTheLogDensity)
{
    const std::vector<FactorPrior> priors{{"u", PriorShape::Uniform, 2, 6},
                                          {"l", PriorShape::LogUniform, 0.1, 10},
                                          {"n", PriorShape::Normal, 3, 0.5},
                                          {"g", PriorShape::LogNormal, 0.2, 0.4},
                                          {"t", PriorShape::Triangular, -1, 3}};
    for (const FactorPrior& prior : priors) {
        SCOPED_TRACE(prior.name);
        // Midpoints over the middle 1 - 2e-6 of the prior.
        const double from = prior.quantile(1e-6);
        const double to = prior.quantile(1 - 1e-6);
        const int steps = 200000;
        const double width = (to - from) / steps;
        double area = 0;
        for (int i = 0; i < steps; ++i)
            area += prior.density(from + (i + 0.5) * width) * width;
        EXPECT_NEAR(area, 1.0, 1e-4);
        // The density's ratio between two points is the log-density's.
        const double a = prior.quantile(0.3);
        const double b = prior.quantile(0.8);
        EXPECT_NEAR(std::log(prior.density(a) / prior.density(b)), prior.logDensity(a) - prior.logDensity(b), 1e-9);
        EXPECT_EQ(prior.density(prior.lower() - 1), 0.0);
    }
}

TEST(PosteriorDraws, RanksThePairsByTheSizeOfTheirCorrelation)
{
    // b follows a exactly, c falls as a rises but with scatter, d is constant.
    const std::vector<std::vector<double>> draws{
        {1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, {5, 3, 4, 1, 2}, {7, 7, 7, 7, 7}};
    EXPECT_DOUBLE_EQ(correlation(draws[0], draws[1]), 1.0);
    EXPECT_NEAR(correlation(draws[0], draws[2]), -0.8, 1e-12);
    EXPECT_TRUE(std::isnan(correlation(draws[0], draws[3])));
    const std::vector<FactorPair> pairs = mostCorrelatedPairs(draws, 10);
    ASSERT_EQ(pairs.size(), 6u);
    const std::vector<std::pair<std::size_t, std::size_t>> expected{{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(std::make_pair(pairs[i].first, pairs[i].second), expected[i]) << i;
    EXPECT_EQ(mostCorrelatedPairs(draws, 2).size(), 2u);
}

DreamZs sampled(std::size_t generations)
{
    DreamZsSettings settings;
    settings.chains = 4;
    settings.generations = generations;
    settings.seed = 3;
    DreamZs dream({{"a", PriorShape::Uniform, -10, 10}, {"b", PriorShape::Normal, 0, 100}}, settings);
    std::vector<double> values;
    while (!dream.pending().empty()) {
        values.clear();
        for (const auto& x : dream.pending())
            values.push_back(-0.5 * (x[0] * x[0] + (x[1] - 2) * (x[1] - 2) / 4));
        dream.tell(values);
    }
    return dream;
}

TEST(RhatHistory, IsRhatOfTheSecondHalfOfTheChainsUpToEachStep)
{
    const DreamZs dream = sampled(203);
    const RhatHistory history = rhatOverGenerations(dream, 20);
    ASSERT_EQ(history.generations.size(), 20u);
    EXPECT_EQ(history.generations.front(), 11u); // 203 / 20, rounded up
    EXPECT_EQ(history.generations.back(), 203u);
    // The last step is what the run's own R-hat says.
    EXPECT_EQ(history.rhat.back(), dream.rhat());
    // Step 5 (generation 51): generations 26 to 51 of each chain.
    ASSERT_EQ(history.generations[4], 51u);
    for (std::size_t j = 0; j < 2; ++j) {
        std::vector<std::vector<double>> chains = dream.chainValues(j, 26);
        for (auto& chain : chains)
            chain.resize(26);
        EXPECT_EQ(history.rhat[4][j], gelmanRubin(chains)) << j;
    }
    // Fewer generations than steps: one step each.
    const RhatHistory brief = rhatOverGenerations(sampled(3), 20);
    EXPECT_EQ(brief.generations, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_TRUE(std::isnan(brief.rhat[0][0])); // a half of one value
}

} // namespace
} // namespace kestrin
