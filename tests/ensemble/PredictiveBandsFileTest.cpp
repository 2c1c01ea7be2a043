// SPDX-License-Identifier: GPL-3.0-or-later
// posterior-predictive.nc read back from a file laid out as analyse writes it, and refused with
// the file's name when it is another file.
#include "ensemble/PredictiveBandsFile.h"
#include "files/FileError.h"
#include "files/NetcdfWriter.h"
#include "tests/support/PredictiveBandsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Each test writes its files into a temporary folder, reads them through readPredictiveBands and
// compares what comes back, or the EFileError thrown, with what was written. SetUp makes the
// folder before a test and TearDown removes it with all its files, so no test sees those of
// another. The fixture writer's defaults give the file that must be read; its later arguments
// spoil one thing at a time for the refusals.
class PredictiveBandsFileTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(mRoot); }
    void TearDown() override { fs::remove_all(mRoot); }
    std::string path(const std::string& name) const { return (mRoot / name).string(); }

    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path mRoot = fs::temp_directory_path() / ("kestrin-predictive-" + std::to_string(::getpid()));
};

TEST_F(PredictiveBandsFileTest, ReadsEverySeriesWithItsBandsAndPoints)
{
    testing::writePredictiveBandsFixture(path("posterior-predictive.nc"));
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
    // The first index is the quantile, in the order 0.025, 0.25, 0.5, 0.75, 0.975, and the second
    // is the time: 2 is the median here and 4 in the next check the 0.975 quantile.
    EXPECT_EQ(cf.bands[2], (std::vector<double>{120, 121, 122, 123}));
    EXPECT_EQ(cf.withError[4], (std::vector<double>{140.5, 141.5, 142.5, 143.5}));
    EXPECT_EQ(cf.measuredDays, (std::vector<double>{1, 4}));
    EXPECT_EQ(cf.measuredValues, (std::vector<double>{111, 222}));
    EXPECT_EQ(cf.coverage95, 0.5);
    const PredictiveSeries& cr = bands.series[1];
    EXPECT_EQ(cr.state, "Cr");
    EXPECT_EQ(cr.treatment, "12");
    EXPECT_TRUE(std::isnan(cr.bands[0][1])); // before the treatment runs
    // Index 2 is day 3, the first day with a value for this series and also its first measured
    // day.
    EXPECT_EQ(cr.bands[0][2], 202);
    EXPECT_EQ(cr.measuredDays, (std::vector<double>{3, 4}));
}

TEST_F(PredictiveBandsFileTest, RefusesAnotherFileNamingIt)
{
    testing::writePredictiveBandsFixture(path("other-quantiles.nc"), {0.05, 0.25, 0.5, 0.75, 0.95});
    // The quantiles are the right ones here, so the reader gets past them to the missing variable.
    testing::writePredictiveBandsFixture(path("no-errors.nc"), {0.025, 0.25, 0.5, 0.75, 0.975}, false);
    {
        NetcdfWriter file(path("no-quantile.nc"));
        file.dimension("time", 3);
        file.close();
    }
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // file is read.
    std::ofstream(path("text.nc")) << "not NetCDF\n";
    struct Case {
        const char* file;
        const char* says;
    };
    // Nothing writes missing.nc: a file that is absent gets the same message as one that is not
    // NetCDF.
    for (const Case& c : {Case{"other-quantiles.nc", "its quantile coordinate is not 0.025, 0.25, 0.5, 0.75, 0.975"},
                          Case{"no-errors.nc", "it has no variable Cf_1_with_error"},
                          Case{"no-quantile.nc", "it has no dimension quantile"},
                          Case{"text.nc", "Cannot read the NetCDF file"},
                          Case{"missing.nc", "Cannot read the NetCDF file"}}) {
        try {
            readPredictiveBands(path(c.file));
            // This records a failure without leaving the loop, so the other files are still tried.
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
