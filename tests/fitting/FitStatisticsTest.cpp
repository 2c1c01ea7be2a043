// SPDX-License-Identifier: GPL-3.0-or-later
// The fit statistics against values computed by hand, and their table and file text.
#include "fitting/FitStatisticsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrin {
namespace {

// Checks the fit statistics on short series whose values can be worked out by hand, then on input
// too small for some of them, then as a table pooled over treatments and printed. A statistic that
// is undefined comes back as NaN, not as a number or an exception, so expected values may be NaN
// themselves and are compared through expectNear. The table cases reuse the same statistics, one
// row per measured series and one per state over all treatments.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct StatisticsCase {
    const char* name;
    std::vector<double> simulated;
    FitStatistics expected;
};

// NaN is unequal to itself, so EXPECT_NEAR would fail on an expected NaN even when the answer is
// right; that case asks for a NaN instead.
void expectNear(double actual, double expected, const char* what)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << " is " << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-12) << what;
}

TEST(FitStatistics, MatchHandComputedCases)
{
    // Measured 1, 2, 3, 4: mean 2.5, sum of squares about the mean 5, population sd sqrt(1.25).
    const std::vector<double> measured{1, 2, 3, 4};
    // Expected values run n, rmse, bias, nse, {kge, r, alpha, beta}, r2. For the offset of 2 the
    // squared errors sum to 16: rmse is sqrt(16 / 4) = 2, beta 4.5 / 2.5 = 1.8 and kge 1 -
    // sqrt(0.8^2) = 0.2. Reversed, r = -1 gives kge 1 - sqrt(2^2) = -1, while r2 loses the sign
    // and stays 1.
    const std::vector<StatisticsCase> cases{
        {"perfect fit", {1, 2, 3, 4}, {4, 0, 0, 1, {1, 1, 1, 1}, 1}},
        // No spread in the simulated values: the correlation, and with it KGE, is undefined.
        {"the mean as prediction", {2.5, 2.5, 2.5, 2.5}, {4, std::sqrt(1.25), 0, 0, {nan, nan, 0, 1}, nan}},
        {"a constant offset", {3, 4, 5, 6}, {4, 2, 2, 1 - 16.0 / 5, {1 - 0.8, 1, 1, 1.8}, 1}},
        {"twice the values", {2, 4, 6, 8}, {4, std::sqrt(7.5), 2.5, 1 - 30.0 / 5, {1 - std::sqrt(2.0), 1, 2, 2}, 1}},
        {"reversed", {4, 3, 2, 1}, {4, std::sqrt(5.0), 0, 1 - 20.0 / 5, {-1, -1, 1, 1}, 1}},
    };
    for (const StatisticsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FitStatistics s = fitStatistics(c.simulated, measured);
        EXPECT_EQ(s.n, c.expected.n);
        expectNear(s.rmse, c.expected.rmse, "rmse");
        expectNear(s.bias, c.expected.bias, "bias");
        expectNear(s.nse, c.expected.nse, "nse");
        expectNear(s.kge.kge, c.expected.kge.kge, "kge");
        expectNear(s.kge.r, c.expected.kge.r, "r");
        expectNear(s.kge.alpha, c.expected.kge.alpha, "alpha");
        expectNear(s.kge.beta, c.expected.kge.beta, "beta");
        expectNear(s.r2, c.expected.r2, "r2");
    }
}

TEST(FitStatistics, AreUndefinedWithoutValuesOrMeasuredSpread)
{
    const FitStatistics none = fitStatistics({}, {});
    EXPECT_EQ(none.n, 0u);
    EXPECT_TRUE(std::isnan(none.rmse) && std::isnan(none.bias) && std::isnan(none.nse) && std::isnan(none.kge.kge));

    // One measurement has no spread and a zero mean no ratio, but its difference is known.
    const std::vector<double> measured{0.0};
    const FitStatistics one = fitStatistics(std::vector<double>{2.0}, measured);
    EXPECT_EQ(one.n, 1u);
    EXPECT_DOUBLE_EQ(one.rmse, 2.0);
    EXPECT_DOUBLE_EQ(one.bias, 2.0);
    // With a measured mean of 0, beta would be 2 / 0, infinite in floating point; it has to be NaN
    // instead.
    EXPECT_TRUE(std::isnan(one.nse) && std::isnan(one.kge.alpha) && std::isnan(one.kge.beta));
}

TEST(FitStatisticsTable, HoldsEveryTreatmentAndStateThenEachStateOverAll)
{
    const std::vector<MeasuredSeries> measured{
        {"1", "Cf", {100, 200}, {1, 2}},
        {"1", "Cr", {100}, {10}},
        {"2", "Cf", {150, 250, 300}, {3, 4, 5}},
    };
    // Matched to the measured series by position, value by value.
    const SimulatedSeries simulated{{1, 2}, {12}, {4, 5, 6}};
    // The pooled Cf row checked against Python's statistics module.
    const auto rows = fitStatisticsTable(measured, simulated);
    // Three series, then Cf and Cr over all treatments. Pooling joins the values, not the rows'
    // statistics: the Cf errors 0, 0, 1, 1, 1 give bias 3 / 5 and nse 1 - 3 / 10 = 0.7, where
    // averaging the two rows' nse would give 0.25.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].treatment, "all");
    EXPECT_EQ(rows[3].state, "Cf");
    EXPECT_EQ(rows[3].statistics.n, 5u);
    EXPECT_DOUBLE_EQ(rows[3].statistics.bias, 3.0 / 5);
    EXPECT_EQ(rows[4].state, "Cr");

    EXPECT_EQ(fitStatisticsCsv(rows),
              "treatment,state,n,rmse,bias,nse,kge,r,alpha,beta,r2\n"
              "1,Cf,2,0,0,1,1,1,1,1,1\n"
              "1,Cr,1,2,2,nan,nan,nan,nan,1.2,nan\n"
              "2,Cf,3,1,1,-0.5,0.75,1,1,1.25,1\n"
              "all,Cf,5,0.7745966692414834,0.6,0.7,0.6297280519804092,0.9912407071619304,1.3114877048604,1.2,0.9825581395348838\n"
              "all,Cr,1,2,2,nan,nan,nan,nan,1.2,nan\n");
    // Each column is as wide as its widest cell, with words aligned left and numbers right.
    EXPECT_EQ(fitStatisticsText({rows[2]}),
              "treatment  state  n  rmse  bias   nse   kge  r  alpha  beta  r2\n"
              "2          Cf     3     1     1  -0.5  0.75  1      1  1.25   1\n");

    EXPECT_THROW(fitStatisticsTable(measured, {{1, 2}, {12}}), std::invalid_argument);
}

} // namespace
} // namespace kestrin
