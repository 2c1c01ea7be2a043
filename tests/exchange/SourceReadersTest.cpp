// SPDX-License-Identifier: GPL-3.0-or-later
// Each climate source read into the standard from a small table in its own layout, with
// values chosen so that every conversion shows.
#include "exchange/FluxnetReader.h"
#include "exchange/MetSource.h"
#include "exchange/UnitConversion.h"
#include "files/FileError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestrin {
namespace {

// Feeds small climate tables, written as text inside the tests, through format detection and the
// readers, then compares the resulting day series with values worked out by hand. The first test
// lets readMetText detect Daymet, FLUXNET and CSV layouts and checks that they meet in the same
// units: kelvin, kg m-2 s-1 and W m-2. Later tests look at FLUXNET gaps, cut days and daily files,
// then at refusals, which must carry the file name, line and offending text. The last test calls
// the unit conversions directly. The FLUXNET cases share one header and one generator of
// half-hourly rows, whose column orders must agree.
constexpr double kKelvin = 273.15;

// Days count from 0 here, so day 1 of a table is index 0. The tests assert dayCount() before they
// index.
double at(const MetSeries& s, MetQuantity q, std::size_t day)
{
    return s.of(q)[day];
}

// A half-hourly FLUXNET day: TA_F from `low` at 00:00 up by 0.5 per step, P_F 0.25 mm each
// step, SW_IN_F 100 by day (steps 12 to 35) and 0 by night, CO2 400, soil 10.
std::string fluxnetDay(const std::string& date, double low, int missingStep = -1)
{
    std::string text;
    for (int step = 0; step < 48; ++step) {
        // The end is counted in minutes from midnight, so the last step (47) ends at 1440 minutes
        // and is stamped 2400 on the same date, not 0000 on the next.
        const int end = (step + 1) * 30;
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%s%02d%02d,%s%02d%02d", date.c_str(), step / 2, 30 * (step % 2),
                      date.c_str(), end / 60, end % 60);
        // Only the temperature takes the -9999 marker. The row keeps its stamps and other values,
        // so the step is present in time but has no TA_F.
        const std::string ta = step == missingStep ? "-9999" : std::to_string(low + 0.5 * step);
        // The quality flag is 1 on every fourth step, so 12 of 48 steps (25%) carry 1 and 36 (75%)
        // carry 0. Sunlight covers 24 of the 48 steps, which makes the day's mean 50, and 48 ×
        // 0.25 mm gives 12 mm of rain.
        text += std::string(stamp) + "," + ta + "," + (step % 4 == 0 ? "1" : "0") + ","
              + (step >= 12 && step < 36 ? "100" : "0") + ",0.25,400,10\n";
    }
    return text;
}

// The order of these columns must match the rows of fluxnetDay and the hourly rows written further
// down.
const std::string kFluxnetHeader = "TIMESTAMP_START,TIMESTAMP_END,TA_F,TA_F_QC,SW_IN_F,P_F,CO2_F_MDS,TS_F_MDS_1\n";

TEST(SourceReaders, EachFormatConvertsItsUnitsToTheStandard)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<ColumnMapping> columns;
        SourceFormat expectedFormat;
        double tmax, tmin, precipitation, shortwave; // day 1, in the standard's units
    };
    // The numbers are picked to come out round: 8.64 mm over 86400 s is 0.0001 kg m-2 s-1, 8.64 MJ
    // m-2 over a day is 100 W m-2, and 41 and 23 degF are 5 and -5 °C. For Daymet, 200 W m-2 over
    // 43200 s of daylight gives 200 × 43200 / 86400 = 100, and over 21600 s it gives 50.
    const std::vector<Case> cases{
        {"Daymet: srad is the daylight mean, so the day's mean is srad × dayl / 86400",
         "Latitude: 42.5  Longitude: -72.2\nElevation: 340 meters\n\n"
         "year,yday,dayl (s),prcp (mm/day),srad (W/m^2),swe (kg/m^2),tmax (deg c),tmin (deg c),vp (Pa)\n"
         "2001,1,43200,8.64,200,0,5,-3,800\n2001,2,43200,0,100,0,6,-2,800\n",
         {}, SourceFormat::Daymet, 5 + kKelvin, -3 + kKelvin, 8.64 / 86400, 100},
        {"Daymet with its columns in another order",
         "year,yday,tmin (deg c),tmax (deg c),vp (Pa),srad (W/m^2),prcp (mm/day),dayl (s)\n"
         "2001,1,-3,5,800,200,8.64,21600\n2001,2,-2,6,800,100,0,43200\n",
         {}, SourceFormat::Daymet, 5 + kKelvin, -3 + kKelvin, 8.64 / 86400, 50},
        {"FLUXNET half-hours: maximum and minimum of TA_F, sum of P_F, mean of SW_IN_F",
         kFluxnetHeader + fluxnetDay("20010101", -5) + fluxnetDay("20010102", -4), {}, SourceFormat::Fluxnet,
         -5 + 0.5 * 47 + kKelvin, -5 + kKelvin, 12.0 / 86400, 50},
        {"A table of Kelvin, kg m-2 s-1, J m-2 and mol mol-1",
         "co2,srad,date,tx,tn,pr\n0.0004,8640000,2001-01-01,280,270,0.0001\n0.0004,0,2001-01-02,281,271,0\n",
         {{"Tamax", "tx", "K"}, {"Tamin", "tn", "K"}, {"Ppt", "pr", "kg m-2 s-1"}, {"II", "srad", "J m-2"},
          {"Ca", "co2", "mol mol-1"}},
         SourceFormat::Csv, 280, 270, 0.0001, 100},
        {"A table in the model's own units by default, dated by year and day of year",
         "year,doy,tmax,tmin,ppt,ii\n2001,1,5,-3,8.64,8.64\n2001,2,5,-3,0,8.64\n",
         {{"Tamax", "tmax", ""}, {"Tamin", "tmin", ""}, {"Ppt", "ppt", ""}, {"II", "ii", ""}}, SourceFormat::Csv,
         5 + kKelvin, -3 + kKelvin, 8.64 / 86400, 100},
        {"A table in mm day-1, m and MJ m-2 day-1",
         "date,a,b,c,d\n2001-01-01,41,23,0.00864,8.64\n2001-01-02,41,23,0,8.64\n",
         {{"Tamax", "a", "degF"}, {"Tamin", "b", "degF"}, {"Ppt", "c", "m"}, {"II", "d", "MJ m-2 day-1"}},
         SourceFormat::Csv, 5 + kKelvin, -5 + kKelvin, 8.64 / 86400, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectSourceFormat(c.text), c.expectedFormat);
        // Auto makes the reader choose the format itself, so a case passes only if detection and
        // reading both work on the same text.
        const MetSeries s = readMetText(c.text, "site.csv", SourceFormat::Auto, c.columns);
        ASSERT_EQ(s.dayCount(), 2u);
        EXPECT_EQ(s.dates[0], (CivilDate{2001, 1, 1}));
        EXPECT_NEAR(at(s, MetQuantity::TemperatureMax, 0), c.tmax, 1e-9);
        EXPECT_NEAR(at(s, MetQuantity::TemperatureMin, 0), c.tmin, 1e-9);
        // Precipitation in kg m-2 s-1 is of the order of 1e-4, so it needs a far tighter tolerance
        // than the temperatures; 1e-9 would hide small relative errors.
        EXPECT_NEAR(at(s, MetQuantity::Precipitation, 0), c.precipitation, 1e-15);
        EXPECT_NEAR(at(s, MetQuantity::Shortwave, 0), c.shortwave, 1e-9);
    }
}

TEST(SourceReaders, FluxnetMissingStepsLeaveTheDayMissingAndQualityIsReported)
{
    // The middle day lacks TA_F at step 30 alone. One gap among 48 steps is enough to make both
    // its maximum and its minimum NaN, since the missing step could have held either extreme.
    const std::string text =
        kFluxnetHeader + fluxnetDay("20010101", 0) + fluxnetDay("20010102", 0, 30) + fluxnetDay("20010103", 0);
    const MetSeries s = readFluxnet(text, "FLX_HH.csv");
    ASSERT_EQ(s.dayCount(), 3u);
    EXPECT_TRUE(std::isnan(at(s, MetQuantity::TemperatureMax, 1)));
    EXPECT_TRUE(std::isnan(at(s, MetQuantity::TemperatureMin, 1)));
    EXPECT_NEAR(at(s, MetQuantity::Precipitation, 1), 12.0 / 86400, 1e-15); // P_F has its steps
    EXPECT_NEAR(at(s, MetQuantity::Co2, 0), 400e-6, 1e-15);
    EXPECT_NEAR(at(s, MetQuantity::SoilTemperature, 0), 10 + kKelvin, 1e-9);
    bool reported = false;
    // The note is searched for among all the notes, so other notes and their order do not matter.
    for (const std::string& note : s.notes)
        reported = reported || note == "TA_F_QC: 75% of the steps measured, 25% gap-filled";
    EXPECT_TRUE(reported);
}

TEST(SourceReaders, FluxnetDaysCutByTheFileAreLeftOutAndHourlyStepsRead)
{
    std::string text = kFluxnetHeader;
    const std::string cut = fluxnetDay("20001231", 0);
    // The newline in the search ties the match to a start stamp; the same time also occurs as the
    // end stamp of the row before, after a comma. Adding 1 drops that newline, which leaves the 24
    // rows from 12:00 on.
    text += cut.substr(cut.find("\n200012311200") + 1); // the file starts at noon
    text += fluxnetDay("20010101", 0);
    const MetSeries s = readFluxnet(text, "FLX_HH.csv");
    ASSERT_EQ(s.dayCount(), 1u);
    EXPECT_EQ(s.dates[0], (CivilDate{2001, 1, 1}));

    std::string hourly = kFluxnetHeader;
    for (int h = 0; h < 24; ++h) {
        char line[128];
        // The temperature equals the hour, so the maximum is 23, and 1 mm in each of 24 steps
        // gives 24 mm.
        std::snprintf(line, sizeof line, "20010101%02d00,20010101%02d00,%d,0,100,1,400,10\n", h, h + 1, h);
        hourly += line;
    }
    const MetSeries hours = readFluxnet(hourly, "FLX_HR.csv");
    ASSERT_EQ(hours.dayCount(), 1u);
    EXPECT_NEAR(at(hours, MetQuantity::TemperatureMax, 0), 23 + kKelvin, 1e-9);
    EXPECT_NEAR(at(hours, MetQuantity::Precipitation, 0), 24.0 / 86400, 1e-15);
}

TEST(SourceReaders, FluxnetDailyFilesNeedTheirMaximumAndMinimumNamed)
{
    const std::string text = "TIMESTAMP,TA_F,SW_IN_F,P_F,TMAX,TMIN\n20010101,2,100,3,8,-4\n";
    try {
        readMetText(text, "FLX_DD.csv", SourceFormat::Auto, {});
        FAIL() << "a daily file without maximum and minimum was read";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.line(), 1);
        EXPECT_NE(error.message().find("no maximum and minimum"), std::string::npos);
    }
    const MetSeries s = readMetText(text, "FLX_DD.csv", SourceFormat::Auto,
                                    {{"Tamax", "TMAX", ""}, {"Tamin", "TMIN", ""}});
    EXPECT_NEAR(at(s, MetQuantity::TemperatureMax, 0), 8 + kKelvin, 1e-9);
    // The mappings name only the temperatures, yet P_F is still found by its own name.
    EXPECT_NEAR(at(s, MetQuantity::Precipitation, 0), 3.0 / 86400, 1e-15);
}

TEST(SourceReaders, RefusalsNameTheFileLineAndText)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<ColumnMapping> columns;
        int line;
        // A bad value is quoted alone, a bad record as its whole line, and a bad mapping or unit
        // as the header line, because the fault then lies in no single record.
        std::string text_;
    };
    const std::string daymetHeader = "year,yday,dayl (s),prcp (mm/day),srad (W/m^2),tmax (deg c),tmin (deg c)\n";
    const std::vector<Case> cases{
        {"a value that is no number", daymetHeader + "2001,1,43200,1,1,5,-3\n2001,2,43200,x1,1,5,-3\n", {}, 3, "x1"},
        {"a day of the year beyond 365", daymetHeader + "2001,366,43200,1,1,5,-3\n", {}, 2,
         "2001,366,43200,1,1,5,-3"},
        {"a day twice", "date,t\n2001-01-01,1\n2001-01-01,2\n", {{"Tamax", "t", ""}}, 3, "2001-01-01,2"},
        {"a date that does not exist", "date,t\n2001-02-29,1\n", {{"Tamax", "t", ""}}, 2, "2001-02-29"},
        {"a unit UDUNITS cannot read", "date,t\n2001-01-01,1\n", {{"Tamax", "t", "furlongs per fortnight"}}, 1,
         "date,t"},
        {"a unit of something else", "date,t\n2001-01-01,1\n", {{"Tamax", "t", "kg"}}, 1, "date,t"},
        {"a column the header lacks", "date,t\n2001-01-01,1\n", {{"Tamax", "tx", ""}}, 1, "date,t"},
        {"a FLUXNET step missing", kFluxnetHeader + "200101010000,200101010030,1,0,0,0,400,1\n"
                                                    "200101010100,200101010130,1,0,0,0,400,1\n",
         {}, 3, "200101010100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readMetText(c.text, "site.csv", SourceFormat::Auto, c.columns);
            // A non-fatal failure lets the remaining cases run.
            ADD_FAILURE() << "read";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.fileName(), "site.csv");
            EXPECT_EQ(error.line(), c.line);
            EXPECT_EQ(error.text(), c.text_);
        }
    }
}

TEST(UnitConversion, UdunitsReadsTheSpellingsOfTheFieldsFiles)
{
    EXPECT_NEAR(unitConversion("deg c", "K")(0), kKelvin, 1e-12);
    EXPECT_NEAR(unitConversion("°C", "K")(1), 1 + kKelvin, 1e-12);
    EXPECT_NEAR(unitConversion("oC", "degC")(7), 7, 1e-12);
    EXPECT_NEAR(unitConversion("ppm", "mol mol-1")(400), 400e-6, 1e-18);
    EXPECT_NEAR(unitConversion("ml m-3", "ppm")(350), 350, 1e-9);
    // 86.4 g is 0.0864 kg, and divided by 86400 s that is 1e-6 kg m-2 s-1. The N in the unit names
    // the substance and must not change the factor.
    EXPECT_NEAR(conversionToStandard(MetQuantity::Nh4Deposition, "g N m-2 day-1")(86.4), 1e-6, 1e-20);
    // A depth of 1 mm of water weighs 1 kg per m2, so 86.4 mm day-1 is 86.4 / 86400 = 0.001 kg m-2
    // s-1.
    EXPECT_NEAR(conversionToStandard(MetQuantity::Precipitation, "mm H2O day-1")(86.4), 1e-3, 1e-15);
    // Units of different dimensions are refused when the conversion is built, before any value is
    // passed to it.
    EXPECT_THROW(unitConversion("K", "m"), std::runtime_error);
}

} // namespace
} // namespace kestrin
