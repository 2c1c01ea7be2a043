// SPDX-License-Identifier: GPL-3.0-or-later
// CF-NetCDF meteorology written by the test and read into the standard.
#include "exchange/MetSource.h"
#include "files/FileError.h"

#include "../files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <netcdf.h>
#include <string>
#include <vector>

namespace kestrin {
namespace {

// Writes small CF-NetCDF files with the NetCDF library and reads them back through readMetSource,
// checking the daily values or the text of the refusal. The helper sixHourly() supplies four
// values a day for each variable and steps() the matching times, so both must be called with the
// same number of days. writeMet() puts them in a file over one grid point. Tests reuse the same
// file name, each write replacing the file before.
struct Variable {
    std::string name;
    std::string units;
    std::vector<double> values;
};

// A single site's file: time, then the variables over (time, lat, lon) of one point.
void writeMet(const std::string& fileName, const std::string& timeUnits, const std::string& calendar,
              const std::vector<double>& times, const std::vector<Variable>& variables, int format = NC_NETCDF4)
{
    int nc = 0, time = 0, lat = 0, lon = 0, timeVar = 0;
    // NC_CLOBBER lets a test overwrite its earlier file. A format of 0 adds no flag, which gives
    // the classic format.
    ASSERT_EQ(nc_create(fileName.c_str(), NC_CLOBBER | format, &nc), NC_NOERR);
    nc_def_dim(nc, "time", times.size(), &time);
    nc_def_dim(nc, "lat", 1, &lat);
    nc_def_dim(nc, "lon", 1, &lon);
    nc_def_var(nc, "time", NC_DOUBLE, 1, &time, &timeVar);
    nc_put_att_text(nc, timeVar, "units", timeUnits.size(), timeUnits.c_str());
    // An empty calendar leaves the attribute out altogether, so the reader has to fall back on its
    // default.
    if (!calendar.empty())
        nc_put_att_text(nc, timeVar, "calendar", calendar.size(), calendar.c_str());
    std::vector<int> ids;
    const int dims[3] = {time, lat, lon};
    for (const Variable& v : variables) {
        int id = 0;
        // Values are stored as 32-bit floats: whole temperatures come back exactly, but 1e-5 and
        // 4e-4 do not, hence the tolerances in the tests.
        nc_def_var(nc, v.name.c_str(), NC_FLOAT, 3, dims, &id);
        nc_put_att_text(nc, id, "units", v.units.size(), v.units.c_str());
        // The fill value has to be of the variable's own type and set before the definitions end.
        const float fill = -9999.0f;
        nc_put_att_float(nc, id, "_FillValue", NC_FLOAT, 1, &fill);
        ids.push_back(id);
    }
    // Definitions must be closed before data are written; the classic formats do not allow both at
    // once.
    nc_enddef(nc);
    nc_put_var_double(nc, timeVar, times.data());
    for (std::size_t i = 0; i < variables.size(); ++i)
        nc_put_var_double(nc, ids[i], variables[i].values.data());
    ASSERT_EQ(nc_close(nc), NC_NOERR);
}

// Six-hourly steps over `days` days: air 270, 280, 290, 280 K; fluxes constant.
std::vector<Variable> sixHourly(int days)
{
    std::vector<Variable> v{{"air_temperature", "K", {}},
                            {"precipitation_flux", "kg m-2 s-1", {}},
                            {"surface_downwelling_shortwave_flux_in_air", "W m-2", {}},
                            {"mole_fraction_of_carbon_dioxide_in_air", "mol mol-1", {}}};
    for (int d = 0; d < days; ++d)
        for (const double air : {270.0, 280.0, 290.0, 280.0}) {
            v[0].values.push_back(air);
            v[1].values.push_back(1e-5);
            // Light falls in one step of four, so the daily mean is 400 / 4 = 100 W m-2.
            v[2].values.push_back(air == 290 ? 400 : 0);
            v[3].values.push_back(4e-4);
        }
    return v;
}

std::vector<double> steps(int days, double first, double per)
{
    std::vector<double> t;
    for (int i = 0; i < days * 4; ++i)
        t.push_back(first + i * per);
    return t;
}

TEST(NetcdfSource, SubDailyValuesMakeTheDaysInEitherCalendar)
{
    test::TempDir dir;
    struct Case {
        const char* calendar;
        std::string units;
        double first, per;
        std::size_t days;
        CivilDate day60;
    };
    // 2004 is a leap year: its day 60 is February 29 in the standard calendar, March 1 in noleap.
    const std::vector<Case> cases{
        {"standard", "hours since 2004-01-01 00:00:00", 0, 6, 70, {2004, 2, 29}},
        {"", "days since 2004-01-01", 0, 0.25, 70, {2004, 2, 29}},
        {"noleap", "days since 2004-01-01 00:00:00", 0, 0.25, 70, {2004, 3, 1}},
        {"365_day", "seconds since 2003-12-31 00:00:00", 86400, 21600, 70, {2004, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calendar);
        const std::string file = dir.path("met.nc");
        writeMet(file, c.units, c.calendar, steps(70, c.first, c.per), sixHourly(70));
        const MetSeries s = readMetSource(file, SourceFormat::Auto, {});
        ASSERT_EQ(s.dayCount(), c.days);
        EXPECT_EQ(s.dates[0], (CivilDate{2004, 1, 1}));
        EXPECT_EQ(s.dates[59], c.day60);
        // A day's maximum and minimum are taken from its four steps, while the fluxes and CO2
        // below are averaged.
        EXPECT_EQ(s.of(MetQuantity::TemperatureMax)[3], 290);
        EXPECT_EQ(s.of(MetQuantity::TemperatureMin)[3], 270);
        EXPECT_NEAR(s.of(MetQuantity::Precipitation)[3], 1e-5, 1e-12);
        EXPECT_NEAR(s.of(MetQuantity::Shortwave)[3], 100, 1e-9);
        EXPECT_NEAR(s.of(MetQuantity::Co2)[3], 4e-4, 1e-10);
        // The files hold no soil temperature, and the reader must say so instead of making one up.
        EXPECT_FALSE(s.provided[index(MetQuantity::SoilTemperature)]);
    }
}

TEST(NetcdfSource, ClassicFilesReadAsNetcdf4OnesAndDamagedHeadersAreRefused)
{
    test::TempDir dir;
    const std::string file = dir.path("met.nc");
    for (const int format : {0, NC_64BIT_OFFSET, NC_64BIT_DATA}) {
        writeMet(file, "days since 2004-01-01", "noleap", steps(3, 0, 0.25), sixHourly(3), format);
        const MetSeries s = readMetSource(file, SourceFormat::Auto, {});
        ASSERT_EQ(s.dayCount(), 3u) << format;
        EXPECT_EQ(s.of(MetQuantity::TemperatureMax)[2], 290);
    }
    // The damage below relies on the byte layout of the classic header, so the file is written
    // again with format 0.
    writeMet(file, "days since 2004-01-01", "noleap", steps(3, 0, 0.25), sixHourly(3), 0);
    std::string bytes = test::readBytes(file);
    // Bytes 12 to 15 hold the count, highest byte first. Putting the character '0' (0x30) in front
    // of a count of 3 makes 0x30000003, over 805 million dimensions.
    bytes[12] = '0'; // the number of dimensions, now far more than the file holds
    test::writeBytes(file, bytes);
    try {
        readMetSource(file, SourceFormat::Auto, {});
        FAIL() << "a damaged header was read";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.message().rfind("The NetCDF file is damaged: it claims ", 0), 0u) << error.message();
    }
}

TEST(NetcdfSource, RefusalsNameTheVariable)
{
    test::TempDir dir;
    const std::string file = dir.path("met.nc");
    // Returns the message of the refusal, or "read" if the file was accepted, so a missing refusal
    // fails the search for the expected text.
    auto refusal = [&] {
        try {
            readMetSource(file, SourceFormat::Netcdf, {});
        } catch (const EFileError& error) {
            EXPECT_EQ(error.fileName(), file);
            return error.message();
        }
        return std::string("read");
    };
    writeMet(file, "days since 2004-01-01", "360_day", steps(2, 0, 0.25), sixHourly(2));
    EXPECT_NE(refusal().find("calendar is \"360_day\""), std::string::npos);

    auto wrongUnits = sixHourly(2);
    // The numbers stay the same and only the unit changes, to a temperature that cannot become a
    // flux.
    wrongUnits[1] = Variable{"precipitation_flux", "K", wrongUnits[1].values};
    writeMet(file, "days since 2004-01-01", "standard", steps(2, 0, 0.25), wrongUnits);
    EXPECT_NE(refusal().find("The variable precipitation_flux"), std::string::npos) << refusal();

    // Eight times for two days of four steps; the fourth, at index 3, falls back from 0.5 to 0.25.
    writeMet(file, "days since 2004-01-01", "standard", {0, 0.25, 0.5, 0.25, 1, 1.25, 1.5, 1.75}, sixHourly(2));
    EXPECT_NE(refusal().find("time goes back or stands still at index 3"), std::string::npos) << refusal();

    writeMet(file, "furlongs since 2004-01-01", "standard", steps(2, 0, 0.25), sixHourly(2));
    EXPECT_NE(refusal().find("units \"furlongs since 2004-01-01\""), std::string::npos);
}

TEST(NetcdfSource, AMissingStepLeavesItsDayMissing)
{
    test::TempDir dir;
    const std::string file = dir.path("met.nc");
    auto variables = sixHourly(3);
    // Index 5 is the second step of the second day, and -9999 is the fill value writeMet()
    // declares.
    variables[0].values[5] = -9999;
    writeMet(file, "days since 2004-01-01", "standard", steps(3, 0, 0.25), variables);
    const MetSeries s = readMetSource(file, SourceFormat::Auto, {});
    // The lost step was 280 K, neither the highest nor the lowest of the day, yet the maximum is
    // still missing: a day with a gap is not worked out from its other steps. The next day is
    // unaffected.
    EXPECT_TRUE(std::isnan(s.of(MetQuantity::TemperatureMax)[1]));
    EXPECT_EQ(s.of(MetQuantity::TemperatureMax)[2], 290);
}

} // namespace
} // namespace kestrin
