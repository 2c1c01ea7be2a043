// SPDX-License-Identifier: GPL-3.0-or-later
// The check of driver records: each value the model cannot run on, and the yearly sums.
#include "exchange/DriverChecks.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// Starts from a day the checks accept and spoils one value at a time, to see that
// checkDriverRecords reports that value and nothing else. The second test feeds it 400 days and
// checks the sums per 365-day year, then the table describeDriverCheck prints from them. Values
// are indexed by driver number, so slot 0 is only a filler.
DriverRecord mildDay(double time)
{
    DriverRecord r;
    r.time = time;
    r.values = {0, 380, 20, 10, 12, 2, 15, 0.001, 0.001, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0};
    return r;
}

TEST(DriverChecks, EveryValueTheModelCannotRunOnIsFound)
{
    struct Case {
        const char* name;
        std::size_t driver;
        double value;
        bool stopsRun;
        const char* text;
    };
    // The first four stop a run; the last three are only reported. The CO2 cases sit 1 ppm outside
    // each end of the accepted range.
    const std::vector<Case> cases{
        {"no radiation", 6, 0, true, "radiation II is 0 MJ m-2 day-1: the equations divide by it"},
        {"negative radiation", 6, -1, true, "radiation II is -1 MJ m-2 day-1: the equations divide by it"},
        {"the maximum where an equation divides by zero", 2, -14.78, true,
         "the maximum temperature Tamax is exactly -14.78 oC: an equation divides by zero there"},
        {"negative precipitation", 5, -0.5, true, "precipitation Ppt is negative (-0.5 mm H2O day-1)"},
        {"a minimum above the maximum", 3, 21, false,
         "the minimum temperature Tamin (21 oC) is above the maximum Tamax (20 oC)"},
        {"CO2 below 150 ppm", 1, 149, false, "CO2 Ca is 149 ppm, outside 150 to 2000 ppm"},
        {"CO2 above 2000 ppm", 1, 2001, false, "CO2 Ca is 2001 ppm, outside 150 to 2000 ppm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DriverRecord> records{mildDay(1), mildDay(2), mildDay(3)};
        // With the usual minimum of 10 oC, a maximum of -14.78 oC would also raise the
        // minimum-above-maximum problem, and the test expects exactly one.
        if (c.driver == 2)
            records[1].values[3] = -20; // the minimum stays below
        // Only the middle of three days is spoiled, so the reported time of 2 shows that the right
        // record was named.
        records[1].values[c.driver] = c.value;
        const DriverCheck check = checkDriverRecords(records);
        ASSERT_EQ(check.problems.size(), 1u);
        EXPECT_EQ(check.problems[0].time, 2);
        EXPECT_EQ(check.problems[0].stopsRun, c.stopsRun);
        EXPECT_EQ(check.problems[0].text, c.text);
        EXPECT_EQ(check.stopsRun(), c.stopsRun);
    }
    std::vector<DriverRecord> fine{mildDay(1)};
    // A hair away from -14.78 the division is possible again, so only the exact value may be
    // reported.
    fine[0].values[2] = -14.7799999;
    fine[0].values[3] = -20;
    EXPECT_TRUE(checkDriverRecords(fine).problems.empty());
}

TEST(DriverChecks, YearsAre365DaysFromTheFirstRecord)
{
    std::vector<DriverRecord> records;
    for (int day = 1; day <= 400; ++day) {
        records.push_back(mildDay(day));
        // The first year gets 365 days of 1 mm, and the remaining 35 days get 2 mm each, which
        // gives sums of 365 and 70.
        records.back().values[5] = day <= 365 ? 1 : 2;
    }
    const DriverCheck check = checkDriverRecords(records);
    ASSERT_EQ(check.years.size(), 2u);
    EXPECT_EQ(check.years[0].days, 365);
    EXPECT_DOUBLE_EQ(check.years[0].totalPpt, 365);
    EXPECT_DOUBLE_EQ(check.years[1].totalPpt, 70);
    EXPECT_DOUBLE_EQ(check.years[1].meanTamax, 20);
    // Both deposition drivers are added: (0.001 + 0.001) * 365 = 0.73.
    EXPECT_NEAR(check.years[0].totalNdep, 0.73, 1e-12);
    EXPECT_EQ(check.lastTime, 400);
    DriverCheck labelled = check;
    // Only the second year is labelled, so the text shows both forms: the year's number where no
    // label is set, and the label in the same column where there is one.
    labelled.years[1].label = "2002";
    const std::string text = describeDriverCheck(labelled);
    EXPECT_NE(text.find("\n     1   365        20"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  2002    35        20"), std::string::npos) << text;
}

} // namespace
} // namespace kestrin
