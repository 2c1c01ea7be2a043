// SPDX-License-Identifier: GPL-3.0-or-later
// The measurements a calibration leaves out, the fit of the parameters to every one of them
// against the same run's output file read back, and the daily series drawn beside them.
#include "calibrator/EveryMeasurementFit.h"
#include "calibrator/MeasuredTreatments.h"
#include "calibrator/SimulatedAndMeasured.h"

#include "engine/RunController.h"
#include "files/FieldFormats.h"
#include "files/OutputTable.h"
#include "files/ParamFile.h"
#include "model/calculate.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "tests/files/FilesTestSupport.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrin {
namespace {

// Two treatments of three years of the example site, t1 with yearly resets of the states its
// batch line lists; t1 measures Cf and Cr several times a year, t2 Cf once a year.
class EveryMeasurementFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::defineModelOnce();
        testing::copyExampleSiteYears(folder.path("site.par"), folder.path("site.drr"));
        test::writeBytes(folder.path("site.bch"), "param,driver,output,start,stop,...\r\n"
                                                  "site.par,site.drr,site_t1.out,1,1095,1,1,T,F,0,T,365,F,0,0,F,30,0,F,F,Cf,Cr,1\r\n"
                                                  "site.par,site.drr,site_t2.out,1,730,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n");
        test::writeBytes(folder.path("site.dat"), "Treatment,Day,State,Value,State,Value\r\n"
                                                  "1,100,Cf,150,Cr,900\r\n"
                                                  "1,200,Cf,190,Cr,940\r\n"
                                                  "1,365,Cf,180,Cr,950\r\n"
                                                  "1,366,Cf,170,Cr,955\r\n"
                                                  "1,700,Cf,200,Cr,990\r\n"
                                                  "2,200,Cf,185\r\n"
                                                  "2,600,Cf,195\r\n"
                                                  "2,900,Cf,205\r\n"); // after t2's stop: never simulated
        double residual = 0;
        ReadParamFile(folder.path("site.par"), ModelDef.numparam, ParamArray, residual, StateArray, ModelDef.numstate);
        startStates = StateArray;
    }

    // Treatment 1's Cf and Cr on its measured days, from a daily output file of the same run.
    std::vector<std::vector<double>> treatmentOneFromOutputFile()
    {
        StateArray = startStates;
        for (int j = 1; j <= ModelDef.numstate; ++j)
            StateArray[j].reset = StateArray[j].holdconstant = false;
        for (const char* symbol : {"Cf", "Cr"})
            StateArray[GetArrayIndex(TArrayKind::akState, symbol)].reset = true;
        DriverFileName = folder.path("site.drr");
        OutputFileName = folder.path("check.out");
        StartTime = 1;
        StopTime = 1095;
        CurrentOptions = DefaultOptions;
        CurrentOptions.ResetStates = true;
        CurrentOptions.ResetStateTime = 365;
        SilentRunFeedback feedback;
        RunController().run(feedback);
        const OutputTable table = readOutputTable(folder.path("check.out"), outputColumnCount());
        std::vector<std::vector<double>> values(2);
        for (std::size_t r = 0; r < table.rowCount(); ++r)
            for (const int day : {100, 200, 365, 366, 700})
                if (table.value(r, 0) == day)
                    for (std::size_t i = 0; i < 2; ++i) {
                        const int s = GetArrayIndex(TArrayKind::akState, i == 0 ? "Cf" : "Cr");
                        values[i].push_back(table.value(r, static_cast<std::size_t>(ModelDef.numdrive + s)));
                    }
        return values;
    }

    test::TempDir folder;
    statearray startStates;
};

TEST_F(EveryMeasurementFitTest, CountsTheValuesOfEveryLineButTheLatestOfATreatmentsSegment)
{
    MeasurementStores stores;
    GetAllMeasurements(folder.path("site.dat"), stores);
    // Days 100 and 200 of t1 share the first segment with day 365; 366 and 700 share the second.
    const UncomparedMeasurements uncompared = uncomparedMeasurements(stores);
    EXPECT_EQ(uncompared.values, 6);
    EXPECT_EQ(uncompared.total, 13);
    EXPECT_EQ(uncomparedMeasurementsNotice(uncompared),
              "Of the 13 measured values, 6 are not compared: of a treatment's measurements in one segment (the "
              "segments end on days 365, 730, 1095, ...) only the latest is.");
    EXPECT_EQ(uncomparedMeasurementsNotice(UncomparedMeasurements{0, 13}), "");
}

TEST_F(EveryMeasurementFitTest, ComparesEveryMeasurementWithTheRunsOwnOutput)
{
    const double startTime = StartTime;
    const auto rows = fitOverEveryMeasurement(folder.path("site.bch"), folder.path("site.dat"), startStates);
    // The model's globals are as they were.
    EXPECT_EQ(StartTime, startTime);
    EXPECT_EQ(StateArray[1].value, startStates[1].value);

    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].treatment, "1");
    EXPECT_EQ(rows[0].state, "Cf");
    EXPECT_EQ(rows[0].statistics.n, 5u); // every measurement, several in one segment
    EXPECT_EQ(rows[2].treatment, "2");
    EXPECT_EQ(rows[2].statistics.n, 2u); // day 900 lies after treatment 2's stop
    EXPECT_EQ(rows[3].treatment, "all");
    EXPECT_EQ(rows[3].statistics.n, 7u);

    // The treatment's own output file, written every 30 days, keeps none of these days: the
    // values are those a daily output file of the same run holds.
    const auto fromFile = treatmentOneFromOutputFile();
    const std::vector<std::vector<double>> measured{{150, 190, 180, 170, 200}, {900, 940, 950, 955, 990}};
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(fromFile[i].size(), 5u);
        double squares = 0;
        double difference = 0;
        for (std::size_t j = 0; j < 5; ++j) {
            squares += (fromFile[i][j] - measured[i][j]) * (fromFile[i][j] - measured[i][j]);
            difference += fromFile[i][j] - measured[i][j];
        }
        EXPECT_NEAR(rows[i].statistics.rmse, std::sqrt(squares / 5), 1e-9 * std::sqrt(squares / 5));
        EXPECT_NEAR(rows[i].statistics.bias, difference / 5, 1e-9 * std::fabs(difference / 5));
    }
}

// What a fit evaluates: the days a run covers, its first and last included, and the same values
// from one evaluation to the next with the parameters as they stand.
TEST_F(EveryMeasurementFitTest, TreatmentsGiveTheValuesOfEveryMeasuredDayTheirRunsCover)
{
    test::writeBytes(folder.path("ends.dat"), "Treatment,Day,State,Value\r\n"
                                              "1,0,Cf,150\r\n1,1,Cf,150\r\n1,1095,Cf,200\r\n1,1096,Cf,200\r\n");
    MeasuredTreatments treatments(folder.path("site.bch"), folder.path("ends.dat"), startStates);
    ASSERT_EQ(treatments.series().size(), 1u);
    EXPECT_EQ(treatments.series()[0].days, (std::vector<int>{1, 1095}));
    const SimulatedSeries first = treatments.simulate();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].size(), 2u);
    EXPECT_FALSE(std::isnan(first[0][0]));
    EXPECT_FALSE(std::isnan(first[0][1]));
    EXPECT_EQ(treatments.simulate(), first);

    const int gf = GetArrayIndex(TArrayKind::akParameter, "gf");
    const double kept = ParamArray[gf].value;
    ParamArray[gf].value *= 1.5;
    EXPECT_NE(treatments.simulate()[0][1], first[0][1]);
    ParamArray[gf].value = kept;
}

// The lines drawn beside the measurements: every day of each treatment's run, the values a daily
// output file of the same run holds and those the fit statistics compare.
TEST_F(EveryMeasurementFitTest, PlotsHoldEveryDayOfEachTreatmentsRunBesideItsMeasurements)
{
    const double startTime = StartTime;
    const auto plots = simulatedAndMeasured(folder.path("site.bch"), folder.path("site.dat"), startStates);
    EXPECT_EQ(StartTime, startTime);
    EXPECT_EQ(StateArray[1].value, startStates[1].value);

    ASSERT_EQ(plots.size(), 3u);
    const int cf = GetArrayIndex(TArrayKind::akState, "Cf");
    EXPECT_EQ(plots[0].title, "Treatment 1: Cf, " + StateArray[cf].name + " (" + StateArray[cf].units + ")");
    EXPECT_EQ(plots[0].axisLabel, "Cf (" + StateArray[cf].units + ")");
    EXPECT_EQ(plots[1].state, "Cr");
    EXPECT_EQ(plots[2].treatment, "2");
    for (const auto& [plot, stop] : {std::pair{&plots[0], 1095}, std::pair{&plots[1], 1095}, std::pair{&plots[2], 730}}) {
        // The initial states' line, the day before the first, then every day.
        ASSERT_EQ(plot->days.size(), static_cast<std::size_t>(stop) + 1);
        EXPECT_EQ(plot->days.front(), 0.0);
        EXPECT_EQ(plot->days.back(), stop);
        EXPECT_EQ(plot->simulated.size(), plot->days.size());
    }
    EXPECT_EQ(plots[0].measuredDays, (std::vector<double>{100, 200, 365, 366, 700}));
    EXPECT_EQ(plots[1].measured, (std::vector<double>{900, 940, 950, 955, 990}));
    EXPECT_EQ(plots[2].measuredDays, (std::vector<double>{200, 600})); // day 900 is after the stop
    EXPECT_EQ(plots[0].simulated[0], startStates[cf].value);

    MeasuredTreatments treatments(folder.path("site.bch"), folder.path("site.dat"), startStates);
    const SimulatedSeries atMeasuredDays = treatments.simulate();
    const auto fromFile = treatmentOneFromOutputFile();
    for (std::size_t i = 0; i < plots.size(); ++i)
        for (std::size_t j = 0; j < plots[i].measuredDays.size(); ++j) {
            const auto day = static_cast<std::size_t>(plots[i].measuredDays[j]);
            EXPECT_EQ(plots[i].simulated[day], atMeasuredDays[i][j]);
            if (i < 2) {
                // The file keeps 13 significant digits.
                EXPECT_NEAR(plots[i].simulated[day], fromFile[i][j], 1e-9 * std::fabs(fromFile[i][j])) << day;
            }
        }
}

// Before a calibration: the batch's parameter file gives the parameters and the states.
TEST_F(EveryMeasurementFitTest, PlotsAtTheBatchsStartUseItsParameterFileAndKeepTheModelsParameters)
{
    const int gf = GetArrayIndex(TArrayKind::akParameter, "gf");
    const double fromFile = ParamArray[gf].value;
    ParamArray[gf].value = fromFile * 1.5;
    StateArray[GetArrayIndex(TArrayKind::akState, "Cf")].value = 1e6;
    const auto atStart = simulatedAndMeasuredAtBatchStart(folder.path("site.bch"), folder.path("site.dat"));
    EXPECT_EQ(ParamArray[gf].value, fromFile * 1.5);
    ParamArray[gf].value = fromFile;
    const auto expected = simulatedAndMeasured(folder.path("site.bch"), folder.path("site.dat"), startStates);
    ASSERT_EQ(atStart.size(), expected.size());
    for (std::size_t i = 0; i < atStart.size(); ++i)
        EXPECT_EQ(atStart[i].simulated, expected[i].simulated) << atStart[i].title;

    test::writeBytes(folder.path("empty.bch"), "param,driver,output,start,stop,...\r\n");
    EXPECT_THROW(simulatedAndMeasuredAtBatchStart(folder.path("empty.bch"), folder.path("site.dat")),
                 std::runtime_error);
}

} // namespace
} // namespace kestrin
