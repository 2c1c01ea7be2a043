// SPDX-License-Identifier: GPL-3.0-or-later
// The posterior summary of a sampled target with known quantiles, its quantile rule against
// values computed by hand, the chains' CSV text and the words on convergence.
#include "fitting/PosteriorSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrin {
namespace {

// Checks how a finished DREAM(ZS) run is turned into numbers and words. The quantile rule is
// tested by itself on sorted lists, while the summary and the chains' CSV need a real run, which
// sampledGaussian makes by answering the sampler's batches until none is pending. The summary's
// estimates carry sampling noise, so their tolerances come mostly from the effective sample size
// the summary itself reports. The convergence text is tested on factors made by hand, without any
// sampling.
TEST(PosteriorSummary, QuantilesInterpolateBetweenOrderStatistics)
{
    const std::vector<double> sorted{1, 2, 3, 4};
    EXPECT_DOUBLE_EQ(sortedQuantile(sorted, 0.0), 1);
    EXPECT_DOUBLE_EQ(sortedQuantile(sorted, 0.25), 1.75); // position 0.75
    EXPECT_DOUBLE_EQ(sortedQuantile(sorted, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(sortedQuantile(sorted, 0.975), 3.925); // position 2.925
    EXPECT_DOUBLE_EQ(sortedQuantile(sorted, 1.0), 4);
    EXPECT_TRUE(std::isnan(sortedQuantile({}, 0.5)));

    // The predictive's quantiles, against numpy.quantile's default.
    struct Case {
        std::vector<double> sorted;
        double p, quantile;
    };
    // The position is p (n - 1), counted from 0. For ten values at 0.025 it is 0.225, so the
    // quantile lies 0.225 of the way from 1 to 2; for -3, 0, 0, 7 at 0.975 it is 2.925, giving 0 +
    // 0.925 * 7 = 6.475. A single value is every quantile.
    for (const Case& c : std::vector<Case>{{{5}, 0.025, 5},
                                           {{5}, 0.975, 5},
                                           {{1, 2}, 0.025, 1.025},
                                           {{1, 2}, 0.25, 1.25},
                                           {{1, 2}, 0.975, 1.975},
                                           {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.025, 1.225},
                                           {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.75, 7.75},
                                           {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.975, 9.775},
                                           {{-3, 0, 0, 7}, 0.025, -2.775},
                                           {{-3, 0, 0, 7}, 0.5, 0},
                                           {{-3, 0, 0, 7}, 0.975, 6.475}})
        EXPECT_NEAR(sortedQuantile(c.sorted, c.p), c.quantile, 1e-12) << c.sorted.size() << " values at " << c.p;
}

// A standard normal in the first factor, correlated 0.9 with the second.
DreamZs sampledGaussian(std::size_t generations)
{
    DreamZsSettings settings;
    settings.generations = generations;
    // Both priors are nearly flat where the likelihood has its mass, 10 sds to either bound for a
    // and an sd of 100 for b, so both marginals are close to standard normal. The two shapes also
    // give the summary one factor with finite bounds and one without.
    DreamZs dream({{"a", PriorShape::Uniform, -10, 10}, {"b", PriorShape::Normal, 0, 100}}, settings);
    std::vector<double> values;
    while (!dream.pending().empty()) {
        values.clear();
        for (const auto& x : dream.pending())
            values.push_back(-0.5 * (x[0] * x[0] - 1.8 * x[0] * x[1] + x[1] * x[1]) / 0.19);
        // The values must stand in the order of pending(), and telling them makes the next batch,
        // so pending() is read afresh each time round.
        dream.tell(values);
    }
    return dream;
}

TEST(PosteriorSummary, SummarisesTheDrawsAfterBurnIn)
{
    const DreamZs dream = sampledGaussian(6000);
    const auto summary = posteriorSummary(dream, halfOfTheChains(dream));
    ASSERT_EQ(summary.size(), 2u);
    for (const FactorSummary& f : summary) {
        SCOPED_TRACE(f.name);
        EXPECT_LT(f.rhat, 1.05);
        EXPECT_GT(f.ess, 200);
        // Three chains keep about 3000 states each after burn-in; as successive states are
        // correlated, they must count for fewer independent draws than that.
        EXPECT_LT(f.ess, 3.0 * 3000);
        // Each estimate within four of its Monte Carlo standard errors, from the effective sample
        // size; a quantile's is sqrt(p (1 - p) / ess) over the density there.
        const auto quantileError = [&](double p, double z) {
            return 4 * std::sqrt(p * (1 - p) / f.ess) / (std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI));
        };
        EXPECT_NEAR(f.mean, 0, 4 / std::sqrt(f.ess));
        EXPECT_NEAR(f.sd, 1, 0.1);
        EXPECT_NEAR(f.q2_5, -1.96, quantileError(0.025, 1.96));
        EXPECT_NEAR(f.q25, -0.674, quantileError(0.25, 0.674));
        EXPECT_NEAR(f.q50, 0, quantileError(0.5, 0));
        EXPECT_NEAR(f.q75, 0.674, quantileError(0.75, 0.674));
        EXPECT_NEAR(f.q97_5, 1.96, quantileError(0.975, 1.96));
    }
    EXPECT_EQ(summary[0].lower, -10);
    EXPECT_EQ(summary[0].upper, 10);
    EXPECT_TRUE(std::isinf(summary[1].lower) && std::isinf(summary[1].upper));
    const std::string csv = posteriorSummaryCsv(summary);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "factor,mean,sd,q2.5,q25,q50,q75,q97.5,rhat,ess,lower,upper");
    EXPECT_NE(csv.find(",-inf,inf\n"), std::string::npos) << csv;
}

TEST(PosteriorSummary, ChainsAreWrittenGenerationByGeneration)
{
    const DreamZs dream = sampledGaussian(2);
    const std::string csv = chainsCsv(dream);
    std::vector<std::string> lines;
    // Only text ended by a newline becomes a line, so the count below also requires the last row
    // to end in one.
    for (std::size_t start = 0, end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(csv.substr(start, end - start));
    ASSERT_EQ(lines.size(), 1u + 3 * 3);
    EXPECT_EQ(lines[0], "chain,generation,a,b,log_likelihood,log_prior,accepted");
    EXPECT_EQ(lines[1].substr(0, 4), "1,0,");
    EXPECT_EQ(lines[3].substr(0, 4), "3,0,");
    EXPECT_EQ(lines[9].substr(0, 4), "3,2,");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), ",0"); // a starting point is no accepted proposal
}

TEST(PosteriorSummary, SaysInWordsWhetherTheChainsConverged)
{
    const auto factor = [](const char* name, double rhat) {
        FactorSummary f;
        f.name = name;
        f.rhat = rhat;
        return f;
    };
    EXPECT_EQ(convergenceText({factor("gf", 1.01), factor("gr", 1.09)}),
              "The chains have converged: every R-hat is below 1.1.");
    EXPECT_EQ(convergenceText({factor("gf", 1.01), factor("gr", 1.15)}),
              "R-hat is between 1.1 and 1.2 for gr (R-hat 1.15): the chains may not have converged yet.");
    // The worst group comes first whatever the factors' order. A NaN R-hat belongs to it, although
    // a plain comparison with 1.2 would be false for NaN and let the factor pass unnoticed.
    EXPECT_EQ(convergenceText({factor("gf", 1.35), factor("gr", 1.15), factor("sd:Cf", std::nan(""))}),
              "The chains have not converged: R-hat is above 1.2 for gf (R-hat 1.35), sd:Cf (R-hat nan); run more "
              "generations before using the posterior. R-hat is between 1.1 and 1.2 for gr (R-hat 1.15): the "
              "chains may not have converged yet.");
}

} // namespace
} // namespace kestrin
