// SPDX-License-Identifier: GPL-3.0-or-later
// posterior-predictive.nc read back from a file laid out as analyse writes it, and refused with
// the file's name when it is another file.
#include "ensemble/PredictiveBandsFile.h"
#include "files/FileError.h"
#include "files/NetcdfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <netcdf.h>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

class PredictiveBandsFileTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(mRoot); }
    void TearDown() override { fs::remove_all(mRoot); }
    std::string path(const std::string& name) const { return (mRoot / name).string(); }

    // Two series on the union of days 1 to 4: Cf of treatment 1 on every day, Cr of treatment 12
    // on days 3 and 4 only. `quantiles` are the coordinate's values.
    void writeFile(const std::string& name, const std::vector<double>& quantiles, bool withErrors = true) const
    {
        NetcdfWriter file(path(name));
        const int nc = file.id();
        const int time = file.dimension("time", 4);
        const int timeVar = file.define("time", NC_DOUBLE, {time});
        const int quantile = file.dimension("quantile", quantiles.size());
        const int quantileVar = file.define("quantile", NC_DOUBLE, {quantile});
        file.text(quantileVar, "units", "1");
        struct Series {
            std::string name;
            int band = 0, withError = 0, days = 0, values = 0;
        };
        std::vector<Series> series{{"Cf_1"}, {"Cr_12"}};
        for (Series& s : series) {
            s.band = file.define(s.name, NC_DOUBLE, {quantile, time});
            file.text(s.band, "units", "g m-2");
            file.text(s.band, "model_units", "g/m2");
            file.check(nc_put_att_double(nc, s.band, "_FillValue", NC_DOUBLE, 1, &kMissing));
            if (withErrors)
                s.withError = file.define(s.name + "_with_error", NC_DOUBLE, {quantile, time});
            const int obs = file.dimension("obs_" + s.name, 2);
            s.days = file.define("obs_day_" + s.name, NC_DOUBLE, {obs});
            s.values = file.define("obs_" + s.name, NC_DOUBLE, {obs});
        }
        const int draws = 800;
        file.check(nc_put_att_int(nc, NC_GLOBAL, "draws", NC_INT, 1, &draws));
        file.check(nc_enddef(nc));
        const double times[] = {1, 2, 3, 4};
        file.check(nc_put_var_double(nc, timeVar, times));
        file.check(nc_put_var_double(nc, quantileVar, quantiles.data()));
        for (std::size_t s = 0; s < series.size(); ++s) {
            std::vector<double> band;
            for (std::size_t q = 0; q < quantiles.size(); ++q)
                for (int t = 0; t < 4; ++t)
                    band.push_back(s == 1 && t < 2 ? kMissing : 100.0 * (s + 1) + 10.0 * q + t);
            file.check(nc_put_var_double(nc, series[s].band, band.data()));
            for (double& v : band)
                v += 0.5;
            if (withErrors)
                file.check(nc_put_var_double(nc, series[s].withError, band.data()));
            const double days[] = {1.0 + 2.0 * s, 4};
            const double values[] = {111, 222};
            file.check(nc_put_var_double(nc, series[s].days, days));
            file.check(nc_put_var_double(nc, series[s].values, values));
        }
        file.close();
    }

    fs::path mRoot = fs::temp_directory_path() / ("kestrin-predictive-" + std::to_string(::getpid()));
};

TEST_F(PredictiveBandsFileTest, ReadsEverySeriesWithItsBandsAndPoints)
{
    writeFile("posterior-predictive.nc", {0.025, 0.25, 0.5, 0.75, 0.975});
    const PredictiveBands bands = readPredictiveBands(path("posterior-predictive.nc"));
    EXPECT_EQ(bands.times, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(bands.draws, 800);
    ASSERT_EQ(bands.series.size(), 2u);
    const PredictiveSeries& cf = bands.series[0];
    EXPECT_EQ(cf.name, "Cf_1");
    EXPECT_EQ(cf.state, "Cf");
    EXPECT_EQ(cf.treatment, "1");
    EXPECT_EQ(cf.units, "g m-2");
    EXPECT_EQ(cf.modelUnits, "g/m2");
    EXPECT_EQ(cf.bands[2], (std::vector<double>{120, 121, 122, 123}));
    EXPECT_EQ(cf.withError[4], (std::vector<double>{140.5, 141.5, 142.5, 143.5}));
    EXPECT_EQ(cf.measuredDays, (std::vector<double>{1, 4}));
    EXPECT_EQ(cf.measuredValues, (std::vector<double>{111, 222}));
    const PredictiveSeries& cr = bands.series[1];
    EXPECT_EQ(cr.state, "Cr");
    EXPECT_EQ(cr.treatment, "12");
    EXPECT_TRUE(std::isnan(cr.bands[0][1])); // before the treatment runs
    EXPECT_EQ(cr.bands[0][2], 202);
    EXPECT_EQ(cr.measuredDays, (std::vector<double>{3, 4}));
}

TEST_F(PredictiveBandsFileTest, RefusesAnotherFileNamingIt)
{
    writeFile("other-quantiles.nc", {0.05, 0.25, 0.5, 0.75, 0.95});
    writeFile("no-errors.nc", {0.025, 0.25, 0.5, 0.75, 0.975}, false);
    {
        NetcdfWriter file(path("no-quantile.nc"));
        file.dimension("time", 3);
        file.close();
    }
    std::ofstream(path("text.nc")) << "not NetCDF\n";
    struct Case {
        const char* file;
        const char* says;
    };
    for (const Case& c : {Case{"other-quantiles.nc", "its quantile coordinate is not 0.025, 0.25, 0.5, 0.75, 0.975"},
                          Case{"no-errors.nc", "it has no variable Cf_1_with_error"},
                          Case{"no-quantile.nc", "it has no dimension quantile"},
                          Case{"text.nc", "Cannot read the NetCDF file"},
                          Case{"missing.nc", "Cannot read the NetCDF file"}}) {
        try {
            readPredictiveBands(path(c.file));
            ADD_FAILURE() << c.file << " was read";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.fileName(), path(c.file));
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.file), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace kestrin
