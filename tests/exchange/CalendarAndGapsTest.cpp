// SPDX-License-Identifier: GPL-3.0-or-later
// The model's 365-day years, day 1, the gaps filled and refused, and what sources lack.
#include "exchange/MetSource.h"
#include "exchange/SiteConversion.h"
#include "files/FileError.h"

#include "../files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrin {
namespace {

// Builds short daily series in memory and checks what convertToDrivers makes of them: which
// calendar days survive, how they are numbered, and which gaps are filled or refused. The helper
// series() gives a source in kelvin and per-second fluxes, and the tests alter it or the
// ConversionOptions before converting. Records and dates are indexed from 0 while the model's days
// count from 1, so index 59 is day 60. Refusals are expected as EFileError. One test starts from a
// text table instead, and the last calls modelDayNumber on its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Days from `first` with every quantity given: Tamax 10 + day index (K offsets aside).
MetSeries series(CivilDate first, int days, bool noLeap = false)
{
    MetSeriesBuilder builder("site.csv", noLeap);
    // Every quantity is declared as given here; a test that wants one absent clears its provided
    // flag afterwards.
    for (std::size_t q = 0; q < kMetQuantities; ++q)
        builder.provide(static_cast<MetQuantity>(q));
    long day = daysFromCivil(first);
    for (int d = 0; d < days; ++d, ++day) {
        const CivilDate date = civilFromDays(day);
        // A noleap year has no February 29, so the date is passed over without using up one of the
        // days: --d cancels the loop's ++d while day still moves on. 730 such days from 2004-01-01
        // therefore end on 2005-12-31.
        if (noLeap && date.month == 2 && date.day == 29) {
            --d;
            continue;
        }
        auto& v = builder.addDay(date);
        // Because d counts the days added, Tamax rises by one degree a day and a record's value
        // tells which source day it came from.
        v[index(MetQuantity::TemperatureMax)] = 283.15 + d;
        v[index(MetQuantity::TemperatureMin)] = 273.15;
        // 1 mm a day as a flux: 1 kg of water on a square metre is 1 mm deep, spread over 86400
        // seconds.
        v[index(MetQuantity::Precipitation)] = 1.0 / 86400;
        v[index(MetQuantity::Shortwave)] = 100;
        v[index(MetQuantity::Co2)] = 400e-6;
        v[index(MetQuantity::SoilTemperature)] = 278.15;
        v[index(MetQuantity::Nh4Deposition)] = 0;
        v[index(MetQuantity::No3Deposition)] = 0;
    }
    return builder.finish();
}

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override { test::defineModelOnce(); }
};

TEST_F(ConversionTest, LeapDaysAreDroppedByThePolicyAndSourcesOf365DayYearsTakenAsTheyAre)
{
    struct Case {
        const char* name;
        bool noLeap;
        LeapPolicy policy;
        std::vector<CivilDate> dropped;
        CivilDate day60;
    };
    const std::vector<Case> cases{
        {"February 29 by default", false, LeapPolicy::DropFebruary29, {{2004, 2, 29}}, {2004, 3, 1}},
        {"December 31, as Daymet does", false, LeapPolicy::DropDecember31, {{2004, 12, 31}}, {2004, 2, 29}},
        {"a noleap source whatever the policy", true, LeapPolicy::DropDecember31, {}, {2004, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionOptions options;
        options.leap = c.policy;
        // The 731 days are the 366 of 2004 and the 365 of 2005, so dropping one leaves 730. The
        // noleap source starts with 730 and must lose none, even under DropDecember31.
        const DriverConversion result = convertToDrivers({series({2004, 1, 1}, c.noLeap ? 730 : 731, c.noLeap)}, options);
        ASSERT_EQ(result.records.size(), 730u);
        EXPECT_EQ(result.droppedLeapDays, c.dropped);
        // January and 28 days of February make 59, so day 60 is February 29 where the policy keeps
        // it and March 1 where it does not.
        EXPECT_EQ(result.dates[59], c.day60);
        EXPECT_EQ(result.dates[365], (CivilDate{2005, 1, 1})); // every model year starts on January 1
        EXPECT_EQ(result.records[365].time, 366);
    }
}

TEST_F(ConversionTest, DayOneIsTheFirstDayOfFromAndToIsTheLast)
{
    ConversionOptions options;
    // Both ends are included: March 1 to March 10 gives ten records, and time restarts at 1
    // although the source begins in January.
    options.from = CivilDate{2004, 3, 1};
    options.to = CivilDate{2004, 3, 10};
    const DriverConversion result = convertToDrivers({series({2004, 1, 1}, 366)}, options);
    ASSERT_EQ(result.records.size(), 10u);
    EXPECT_EQ(result.records[0].time, 1);
    EXPECT_EQ(result.records[0].values[2], 10 + 60); // day 61 of the source: 10 oC + 60
    EXPECT_EQ(result.summary[0], "Day 1 is 2004-03-01; the last day, 10, is 2004-03-10 (years of 365 days)");

    ConversionOptions wholeYear;
    wholeYear.to = CivilDate{2004, 12, 31};
    MetSeries daymet = series({2004, 1, 1}, 365); // January 1 to December 30, as Daymet has a leap year
    // The flag is set only after building, so the dates still include February 29 and stop at
    // December 30. With the flag the conversion must keep all 365 of them, and must accept an end
    // of December 31 although the source stops a day earlier.
    daymet.noLeap = true;
    const DriverConversion year = convertToDrivers({daymet}, wholeYear);
    EXPECT_EQ(year.records.size(), 365u);
    EXPECT_EQ(year.dates.back(), (CivilDate{2004, 12, 30}));

    // A start before the source's first day is refused rather than shortened to what the source
    // has.
    options.from = CivilDate{2003, 12, 1};
    EXPECT_THROW(convertToDrivers({series({2004, 1, 1}, 366)}, options), EFileError);
    // February 29 is refused as a start even though the source has a value for it.
    options.from = CivilDate{2004, 2, 29};
    EXPECT_THROW(convertToDrivers({series({2004, 1, 1}, 366)}, options), EFileError);
}

TEST_F(ConversionTest, GapsUpToFillAreFilledLinearlyAndCountedLongerOnesRefusedWithDriverAndDates)
{
    MetSeries one = series({2001, 1, 1}, 20);
    one.of(MetQuantity::TemperatureMax)[5] = kNaN;
    MetSeries four = series({2001, 1, 1}, 20);
    // Indices 8 to 11 are January 9 to 12: four days in a row, one more than the default limit of
    // three.
    for (std::size_t d = 8; d < 12; ++d)
        four.of(MetQuantity::Precipitation)[d] = kNaN;

    ConversionOptions options;
    const DriverConversion filled = convertToDrivers({one}, options);
    EXPECT_NEAR(filled.records[5].values[2], 15, 1e-9); // on the line from day 5's 14 to day 7's 16
    EXPECT_EQ(filled.filled[index(MetQuantity::TemperatureMax)], 1u);
    EXPECT_EQ(filled.summary[1], "Gaps filled linearly (at most 3 days long): Tamax 1 day");

    // Caught by hand instead of with EXPECT_THROW, because the file name and the whole message are
    // part of what is checked.
    try {
        convertToDrivers({four}, options);
        FAIL() << "a gap of 4 days was filled with --fill 3";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.fileName(), "site.csv");
        EXPECT_EQ(error.message(), "Ppt (precipitation_flux) has no value from 2001-01-09 to 2001-01-12 (4 days): "
                                   "longer than the 3 days --fill allows; the model cannot run across it");
    }
    // The limit is inclusive: the same four-day gap passes once four days are allowed.
    options.maxFillDays = 4;
    EXPECT_EQ(convertToDrivers({four}, options).filled[index(MetQuantity::Precipitation)], 4u);

    MetSeries edge = series({2001, 1, 1}, 20);
    // A gap on the first day has no earlier value to draw the line from, so it is refused although
    // it is only one day long and four are allowed.
    edge.of(MetQuantity::Shortwave)[0] = kNaN;
    EXPECT_THROW(convertToDrivers({edge}, options), EFileError);
}

TEST_F(ConversionTest, WhatASourceLacksIsFilledInAStatedWayOrRefused)
{
    MetSeries bare = series({2001, 1, 1}, 400);
    for (const MetQuantity q : {MetQuantity::Co2, MetQuantity::SoilTemperature, MetQuantity::Nh4Deposition,
                                MetQuantity::No3Deposition}) {
        // Absence is stated twice, by the flag and by NaN in each day's place, so no leftover
        // value from series() can slip into the result.
        bare.provided[index(q)] = false;
        std::fill(bare.of(q).begin(), bare.of(q).end(), kNaN);
    }
    ConversionOptions options;
    EXPECT_THROW(convertToDrivers({bare}, options), EFileError); // no CO2
    // The missing items are supplied one at a time, since each refusal would otherwise hide the
    // next: first CO2 by year, then nitrogen deposition.
    options.co2.ppmByYear = {{2001, 370}, {2002, 372}};
    options.co2.fileName = "co2.txt";
    EXPECT_THROW(convertToDrivers({bare}, options), EFileError); // no N deposition
    // Yearly amounts are spread evenly over the 365 days of a model year: 0.365 / 365 = 0.001 and
    // 0.73 / 365 = 0.002 a day.
    options.ndepPerYear = {{0.365, 0.73}};
    const DriverConversion result = convertToDrivers({bare}, options);
    EXPECT_EQ(result.records[0].values[1], 370);
    // Index 365 is 2002-01-01, so index 399 falls in February 2002 and takes that year's 372 ppm.
    EXPECT_EQ(result.records[399].values[1], 372);
    EXPECT_NEAR(result.records[0].values[7], 0.001, 1e-15);
    EXPECT_NEAR(result.records[0].values[8], 0.002, 1e-15);
    for (std::size_t litter = 9; litter <= 16; ++litter)
        EXPECT_EQ(result.records[0].values[litter], -1);
    EXPECT_EQ(result.records[0].values[17], 0);
    // The soil follows the mean air temperature, (Tamax + Tamin) / 2 = 5 + d / 2, with a lag.
    EXPECT_NEAR(result.records[0].values[4], 5, 1e-9);
    const double lagging = result.records[100].values[4];
    EXPECT_LT(lagging, 5 + 50);
    // On day index 100 the mean air temperature is 5 + 50 = 55 oC. It climbs 0.5 oC a day and the
    // time constant is 15 days, so the soil trails by 7.5 oC and should be near 47.5 oC.
    EXPECT_NEAR(lagging, 5 + 50 - 0.5 * 15, 0.5); // a ramp lags by the time constant
    bool said = false;
    for (const std::string& line : result.summary)
        said = said || line.starts_with("Soil temperature (Ts): the source has none");
    EXPECT_TRUE(said);

    MetSeries noRain = series({2001, 1, 1}, 10);
    // Only the flag is cleared; the column still holds its numbers. The refusal shows that the
    // flag decides whether a quantity counts as given, and that precipitation has no substitute.
    noRain.provided[index(MetQuantity::Precipitation)] = false;
    EXPECT_THROW(convertToDrivers({noRain}, options), EFileError);
}

TEST_F(ConversionTest, SourcesMergeTheFirstOnesValuesFirst)
{
    MetSeries co2Only = series({2001, 1, 1}, 10);
    // The other columns still hold values, but their cleared flags leave this source offering CO2
    // alone.
    for (std::size_t q = 0; q < kMetQuantities; ++q)
        co2Only.provided[q] = q == index(MetQuantity::Co2);
    std::fill(co2Only.of(MetQuantity::Co2).begin(), co2Only.of(MetQuantity::Co2).end(), 500e-6);
    MetSeries rest = series({2001, 1, 1}, 10);
    rest.provided[index(MetQuantity::Co2)] = false;
    std::fill(rest.of(MetQuantity::Co2).begin(), rest.of(MetQuantity::Co2).end(), kNaN);
    const DriverConversion result = convertToDrivers({co2Only, rest}, ConversionOptions{});
    ASSERT_EQ(result.records.size(), 10u);
    EXPECT_NEAR(result.records[3].values[1], 500, 1e-9);
    EXPECT_NEAR(result.records[3].values[2], 13, 1e-9);
}

TEST_F(ConversionTest, ATablesMissingMarksAreGapsToFill)
{
    // Three ways of marking a missing value appear here: -9999, NA and an empty cell.
    // Precipitation is missing on two days running, once as NA and once as an empty cell.
    const std::string table = "date,tx,tn,p,r\n2001-01-01,10,2,1,15\n2001-01-02,-9999,2,NA,15\n"
                              "2001-01-03,12,2,,15\n2001-01-04,13,2,3,15\n";
    ConversionOptions options;
    options.co2.constantPpm = 380;
    options.ndepPerYear = {{0, 0}};
    const DriverConversion result = convertToDrivers(
        {readMetText(table, "t.csv", SourceFormat::Csv,
                     {{"Tamax", "tx", ""}, {"Tamin", "tn", ""}, {"Ppt", "p", ""}, {"II", "r", ""}})},
        options);
    EXPECT_NEAR(result.records[1].values[2], 11, 1e-9);
    // The line runs from 1 on January 1 to 3 on January 4, so two thirds of the way along it is 1
    // + 2 * 2 / 3 = 2.333.
    EXPECT_NEAR(result.records[2].values[5], 2.3333333333333, 1e-9);
    EXPECT_EQ(result.filled[index(MetQuantity::Precipitation)], 2u);
}

TEST(ModelCalendar, DayNumbersLeaveOutTheDroppedDay)
{
    const CivilDate start{2003, 6, 1};
    EXPECT_EQ(modelDayNumber(start, {2003, 6, 1}, LeapPolicy::DropFebruary29), 1);
    // June 1, 2004 is 366 calendar days after the start and would be day 367; leaving out February
    // 29 makes it 366. With December 31 dropped instead, that day is still ahead and the number
    // stays 367.
    EXPECT_EQ(modelDayNumber(start, {2004, 6, 1}, LeapPolicy::DropFebruary29), 366);
    EXPECT_EQ(modelDayNumber(start, {2004, 6, 1}, LeapPolicy::DropDecember31), 367);
    EXPECT_EQ(modelDayNumber(start, {2005, 6, 1}, LeapPolicy::DropDecember31), 731);
    // A dropped day has no number at all, which differs from the 0 that the day before the start
    // gets below.
    EXPECT_FALSE(modelDayNumber(start, {2004, 2, 29}, LeapPolicy::DropFebruary29));
    EXPECT_EQ(modelDayNumber(start, {2003, 5, 31}, LeapPolicy::DropFebruary29), 0);
}

} // namespace
} // namespace kestrin
