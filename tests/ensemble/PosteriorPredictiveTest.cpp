// SPDX-License-Identifier: GPL-3.0-or-later
// The posterior predictive: the draws thinned evenly, quantiles over hand-made runs whose answers
// are known (identical draws, a tiny error, a known normal error), the coverage of measured
// points, and the draws' runs on workers against the same runs in this process.
#include "ensemble/PosteriorPredictive.h"

#include "engine/ModelStartUp.h"
#include "files/ParamFile.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrin {
namespace {

TEST(PosteriorPredictive, DrawsAreThinnedEvenlyInOrder)
{
    struct Case {
        std::size_t count, most;
        std::vector<std::size_t> chosen;
    };
    for (const Case& c : std::vector<Case>{{0, 500, {}},
                                           {3, 500, {0, 1, 2}},
                                           {4, 4, {0, 1, 2, 3}},
                                           {10, 4, {0, 2, 5, 7}},
                                           {6, 3, {0, 2, 4}},
                                           {7, 1, {0}}})
        EXPECT_EQ(evenlyThinned(c.count, c.most), c.chosen) << c.count << " of at most " << c.most;
    const std::vector<std::size_t> many = evenlyThinned(600, 500);
    ASSERT_EQ(many.size(), 500u);
    EXPECT_EQ(many.back(), 598u);
    for (std::size_t i = 1; i < many.size(); ++i)
        EXPECT_GT(many[i], many[i - 1]);
}

// Two series of one state on days 0..2 and 5..6, measured on days 1 and 6.
class HandMadePosterior : public ::testing::Test {
protected:
    std::vector<MeasuredSeries> mSeries{{"1", "Cf", {1}, {10.0}}, {"2", "Cf", {6}, {20.0}}};
    std::vector<std::vector<double>> mDays{{0, 1, 2}, {5, 6}};

    // `draws` draws, each run giving `values` (day by day, the first series then the second).
    PredictiveRuns runsOf(std::size_t draws, const std::vector<double>& values) const
    {
        PredictiveRuns runs(mDays, draws);
        for (std::size_t d = 0; d < draws; ++d)
            runs.store(d, {{{0, 1, 2}, {values[0], values[1], values[2]}}, {{5, 6}, {values[3], values[4]}}});
        return runs;
    }
};

TEST_F(HandMadePosterior, IdenticalDrawsGiveTheirRunAsEveryQuantileAndATinyErrorChangesItLittle)
{
    const std::vector<double> run{1.0, 2.0, 3.0, 4.0, 5.0};
    const PredictiveRuns runs = runsOf(3, run);
    const ErrorModel errors(mSeries, {}, ErrorKind::Fitted);
    const std::vector<std::vector<double>> draws(3, {40000.0, 1e-9}); // one parameter, sd:Cf
    const PosteriorPredictive predictive = posteriorPredictive(runs, draws, 1, errors, 7);
    EXPECT_EQ(predictive.draws, 3u);
    EXPECT_EQ(predictive.failed, 0u);
    ASSERT_EQ(predictive.bands.size(), 2u);
    std::size_t next = 0;
    for (const PredictiveBand& band : predictive.bands)
        for (std::size_t t = 0; t < band.days.size(); ++t, ++next)
            for (std::size_t q = 0; q < kPredictiveQuantiles.size(); ++q) {
                EXPECT_EQ(band.simulated[q][t], run[next]);
                EXPECT_NEAR(band.withError[q][t], run[next], 1e-8);
                EXPECT_NE(band.withError[q][t], run[next]); // the error was added
            }
    EXPECT_EQ(predictive.bands[1].days, (std::vector<double>{5, 6}));
}

// With the same run in every draw, the quantiles with error are those of the error itself:
// value + z_p sd for a given SD, and a percentage of the simulated value for a relative one.
TEST_F(HandMadePosterior, TheErrorsQuantilesAreTheNormalsOfEachStatesStandardDeviation)
{
    const std::size_t draws = 20000;
    const PredictiveRuns runs = runsOf(draws, {100, 100, 100, 200, 200});
    const std::array<double, 5> z{-1.959964, -0.6744898, 0.0, 0.6744898, 1.959964};
    struct Case {
        StateError error;
        double sdAt100, sdAt200;
    };
    for (const Case& c : {Case{{"Cf", ErrorKind::Given, 4.0}, 4.0, 4.0}, Case{{"Cf", ErrorKind::Percent, 5.0}, 5.0, 10.0}}) {
        const ErrorModel errors(mSeries, {c.error}, ErrorKind::Fitted);
        const PosteriorPredictive predictive =
            posteriorPredictive(runs, std::vector<std::vector<double>>(draws, {1.0}), 1, errors, 11);
        for (std::size_t q = 0; q < z.size(); ++q) {
            // Within four standard errors of a sample quantile of 20000 (0.02 sd at most).
            EXPECT_NEAR(predictive.bands[0].withError[q][1], 100 + z[q] * c.sdAt100, 0.08 * c.sdAt100) << q;
            EXPECT_NEAR(predictive.bands[1].withError[q][0], 200 + z[q] * c.sdAt200, 0.08 * c.sdAt200) << q;
            EXPECT_EQ(predictive.bands[1].simulated[q][0], 200);
        }
    }
}

// Draws left out when failed, values missing where a run stopped early, and the same noise from
// the same seed.
TEST_F(HandMadePosterior, FailedDrawsAreLeftOutAndCountedAndDaysNoRunReachedAreMissing)
{
    PredictiveRuns runs(mDays, 4);
    runs.store(0, {{{0, 1, 2}, {1, 2, 3}}, {{5, 6}, {4, 5}}});
    runs.markFailed(1, "the first");
    runs.store(2, {{{0, 1}, {3, 4}}, {{5, 6}, {6, 7}}}); // stopped at steady state on day 1
    runs.markFailed(3, "the second");
    EXPECT_EQ(runs.failedCount(), 2u);
    const ErrorModel errors(mSeries, {{"Cf", ErrorKind::Given, 1.0}}, ErrorKind::Fitted);
    const std::vector<std::vector<double>> draws(4, std::vector<double>{1.0});
    const PosteriorPredictive predictive = posteriorPredictive(runs, draws, 1, errors, 3);
    EXPECT_EQ(predictive.draws, 2u);
    EXPECT_EQ(predictive.failed, 2u);
    EXPECT_EQ(predictive.firstFailure, "the first");
    const PredictiveBand& first = predictive.bands[0];
    EXPECT_EQ(first.simulated[0][0], 1 + 0.025 * 2);
    EXPECT_EQ(first.simulated[4][1], 2 + 0.975 * 2);
    EXPECT_EQ(first.simulated[2][2], 3); // one draw reached day 2
    EXPECT_EQ(predictive.bands[1].simulated[2][1], 6);

    const PosteriorPredictive again = posteriorPredictive(runs, draws, 1, errors, 3);
    const PosteriorPredictive otherSeed = posteriorPredictive(runs, draws, 1, errors, 4);
    EXPECT_EQ(again.bands[1].withError[0], predictive.bands[1].withError[0]);
    EXPECT_NE(otherSeed.bands[1].withError[0], predictive.bands[1].withError[0]);
}

TEST_F(HandMadePosterior, CoverageCountsThePointsInsideEachBandBoundsIncludedPerSeriesStateAndAll)
{
    mSeries = {{"1", "Cf", {0, 1, 2}, {10.0, 13.0, 7.0}}, {"1", "Cr", {5, 6}, {1.0, 2.0}}, {"2", "Cf", {5}, {0.0}}};
    PosteriorPredictive predictive;
    PredictiveBand cf;
    cf.days = {0, 1, 2};
    cf.withError = {{{8, 8, 8}, {9, 9, 9}, {10, 10, 10}, {11, 11, 11}, {12, 13, 14}}};
    PredictiveBand cr;
    cr.days = {5}; // no run reached day 6
    cr.withError = {{{0}, {0.5}, {1}, {1.5}, {2}}};
    PredictiveBand cf2;
    cf2.days = {5};
    cf2.withError = {{{-1}, {0}, {0}, {0}, {1}}};
    predictive.bands = {cf, cr, cf2};
    const std::vector<CoverageRow> rows = predictiveCoverage(mSeries, predictive);
    EXPECT_EQ(predictiveCoverageCsv(rows), "treatment,state,n,inside_50,inside_95\n"
                                           "1,Cf,3,0.3333333333333333,0.6666666666666666\n"
                                           "1,Cr,2,0.5,0.5\n"
                                           "2,Cf,1,1,1\n"
                                           "all,Cf,4,0.5,0.75\n"
                                           "all,Cr,2,0.5,0.5\n"
                                           "all,all,6,0.5,0.6666666666666666\n");
}

// The draws run on workers give the runs of the same draws in this process, whatever the jobs;
// a draw the model fails at is counted with its message, and this process's parameters stay.
TEST(PosteriorPredictiveRuns, WorkersRunEachDrawAsThisProcessWouldAndCountAFailedOne)
{
    startModel();
    const std::string example = testing::sourcePath("examples/calibration") + "/";
    double residual = 0;
    ASSERT_TRUE(ReadParamFile(example + "start.par", ModelDef.numparam, ParamArray, residual, StateArray,
                              ModelDef.numstate));
    MeasuredTreatments treatments(example + "calibration.bch", example + "measured.dat", StateArray);
    const std::vector<int> indices{GetArrayIndex(TArrayKind::akParameter, "gf"),
                                   GetArrayIndex(TArrayKind::akParameter, "gr")};
    const std::vector<std::vector<double>> draws{{40000, 10000}, {-1000000, 10000}, {36000, 11000}};
    const paramarray kept = ParamArray;
    std::vector<std::vector<double>> expected;
    for (const std::size_t d : {0u, 2u}) {
        ParamArray[indices[0]].value = draws[d][0];
        ParamArray[indices[1]].value = draws[d][1];
        for (const MeasuredTreatments::DailyValues& series : treatments.simulateDaily())
            expected.push_back(series.values);
    }
    ParamArray = kept;
    ASSERT_EQ(expected.size(), 8u);
    std::vector<std::vector<double>> grid;
    for (std::size_t s = 0; s < 4; ++s) {
        grid.emplace_back();
        for (double day = 0; day <= 1095; ++day)
            grid.back().push_back(day);
    }

    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        const PredictiveRuns runs = runPredictiveDraws(treatments, indices, draws, grid, jobs);
        EXPECT_EQ(runs.failedCount(), 1u);
        EXPECT_TRUE(runs.ok(0));
        EXPECT_FALSE(runs.ok(1));
        EXPECT_TRUE(runs.ok(2));
        EXPECT_NE(runs.firstFailure().find("Invalid floating point operation"), std::string::npos) << runs.firstFailure();
        for (std::size_t s = 0; s < 4; ++s) {
            ASSERT_EQ(expected[s].size(), 1096u);
            EXPECT_EQ(std::vector<double>(runs.values(0, s), runs.values(0, s) + 1096), expected[s]);
            EXPECT_EQ(std::vector<double>(runs.values(2, s), runs.values(2, s) + 1096), expected[4 + s]);
        }
        EXPECT_EQ(ParamArray[indices[0]].value, kept[indices[0]].value);
    }
}

} // namespace
} // namespace kestrin
