// SPDX-License-Identifier: GPL-3.0-or-later
// The New Ensemble dialog's choices without a window: ranges as percentages and distributions,
// and the measures' texts.
#include "ui/ensemble/EnsembleChoices.h"

#include "engine/ModelStartUp.h"
#include "model/stypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrin {
namespace {

// Checks how a parameter's value, distribution and percentage become the two numbers of its range,
// and what is reported while the choices make no ensemble yet. The tests of the range and of the
// problems start from the same three known values (40, -2.3 and 0) and change the choices step by
// step, so later checks rest on the state earlier ones left. The measures' texts need no such
// state and are tested without the fixture.
class EnsembleChoicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startModel();
        // One slot more than numparam, since parameters are addressed from 1; the count is read
        // after startModel().
        std::vector<double> values(static_cast<std::size_t>(ModelDef.numparam) + 1, 1.0);
        values[1] = 40;
        values[2] = -2.3;
        values[3] = 0;
        mChoices = std::make_unique<EnsembleChoices>(values, std::vector<std::string>{"--start", "1", "--stop", "9"}, 1, 9);
    }
    EnsembleChoices& choices() { return *mChoices; }
    std::unique_ptr<EnsembleChoices> mChoices;
};

TEST_F(EnsembleChoicesTest, RangesStartAt20PercentAndFollowTheDistribution)
{
    struct Case {
        int parameter;
        Distribution distribution;
        double percent;
        double first;
        double second;
    };
    // The percentage is taken of the parameter's value: 20 % of 40 gives 40 - 8 = 32 and 40 + 8 =
    // 48. For LogNormal the pair is the logarithm of the value and the percentage as a fraction.
    const Case cases[] = {
        {1, Distribution::Uniform, 20, 32, 48},
        {2, Distribution::Uniform, 20, -2.76, -1.84}, // a negative value keeps lower below upper
        {1, Distribution::Triangular, 10, 36, 44},
        {1, Distribution::Normal, 20, 40, 8},          // mean and standard deviation
        {1, Distribution::LogNormal, 20, std::log(40.0), 0.2},
        {1, Distribution::Uniform, 50, 20, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(distributionKeyword(c.distribution)) + " " + std::to_string(c.percent));
        choices().setDistribution(c.parameter, c.distribution);
        choices().setPercent(c.parameter, c.percent);
        EXPECT_NEAR(choices().parameter(c.parameter).first, c.first, 1e-12);
        EXPECT_NEAR(choices().parameter(c.parameter).second, c.second, 1e-12);
        ASSERT_TRUE(choices().percent(c.parameter).has_value());
        EXPECT_NEAR(*choices().percent(c.parameter), c.percent, 1e-9);
    }
    // A new distribution keeps the percentage.
    choices().setDistribution(1, Distribution::LogUniform);
    // The loop's last case left parameter 1 at 50 %, so the lower bound is 40 - 20 = 20.
    EXPECT_NEAR(choices().parameter(1).first, 20, 1e-12);
    // Bounds typed unequally either side, and a value of 0, have no percentage.
    choices().setFirst(1, 30);
    // The bounds are now 30 and 60, which is 10 below and 20 above 40.
    EXPECT_FALSE(choices().percent(1).has_value());
    EXPECT_FALSE(choices().percent(3).has_value());
}

TEST_F(EnsembleChoicesTest, WhatKeepsTheChoicesFromAnEnsembleIsSaidNamingTheParameter)
{
    // From here each step removes the problem just reported, so the order of the calls matters.
    EXPECT_EQ(choices().memberCount(), 0u);
    EXPECT_EQ(choices().problem(), "Tick at least one parameter to vary.");
    choices().setVaried(1, true);
    EXPECT_EQ(choices().problem(), "Add at least one measure or series to keep.");
    choices().series.push_back("LAI");
    EXPECT_FALSE(choices().problem().has_value());
    EXPECT_EQ(choices().memberCount(), 20u); // Morris, 10 trajectories of one factor

    // A range that cannot be is named by its parameter, not by a line the user never sees.
    const std::string symbol = ParamArray[3].symbol;
    choices().setVaried(3, true);
    // 20 % of a value of 0 leaves both bounds at 0 until the upper one is set to 1.
    EXPECT_EQ(choices().problem(), symbol + ": The lower bound must be below the upper bound (\"0\").");
    choices().setSecond(3, 1);
    EXPECT_FALSE(choices().problem().has_value());
    choices().setDistribution(1, Distribution::Normal);
    EXPECT_EQ(choices().problem(), ParamArray[1].symbol + ": Morris screening needs bounded ranges (unif, logunif, triang).");
}

TEST(EnsembleChoicesMeasureTest, MeasureTextsAreThoseOfTheCommandLine)
{
    EXPECT_EQ(EnsembleChoices::measureText("NepT", MeasureStatistic::Value, 730, 730), "NepT@730");
    EXPECT_EQ(EnsembleChoices::measureText("Cf", MeasureStatistic::Mean, 366, 730), "Cf:mean@366-730");
    // The first minus belongs to the day -5, the second separates the two days.
    EXPECT_EQ(EnsembleChoices::measureText("LAI", MeasureStatistic::Last, -5, 0), "LAI:last@-5-0");
    for (MeasureStatistic statistic : {MeasureStatistic::Min, MeasureStatistic::Max, MeasureStatistic::Sum}) {
        // Reading the text back must give the same statistic and days.
        const Measure read = parseMeasure(EnsembleChoices::measureText("Cf", statistic, 1, 9));
        EXPECT_EQ(read.statistic, statistic);
        EXPECT_EQ(read.firstDay, 1.0);
        EXPECT_EQ(read.lastDay, 9.0);
    }
}

} // namespace
} // namespace kestrin
