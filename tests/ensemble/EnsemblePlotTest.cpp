// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble plot: a picture of the indices per measure and of the bands per series, of
// the type asked for, and the indices left out with the reason while members are missing.
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

class EnsemblePlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        std::ofstream(path("ranges.txt")) << "aNf 0.96 1.44\nrm 0.12 0.18\n";
        // Three trajectories of two factors: nine members of sixty days.
        ASSERT_EQ(ensemble("create " + path("morris") + " --params " + testing::sourcePath("examples/forest.par")
                           + " --drivers " + testing::sourcePath("examples/forest.drr") + " --start 1 --stop 60 --ranges "
                           + path("ranges.txt")
                           + " --method morris --trajectories 3 --measure NepT@60 --measure Cf:mean@31-60 --series Cf,NepT"),
                  0)
            << mErrors;
    }
    void TearDown() override { fs::remove_all(mRoot); }

    std::string path(const std::string& name) const { return (mRoot / name).string(); }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int ensemble(const std::string& arguments)
    {
        const std::string command = std::string(OSTREL_ENSEMBLE) + " " + arguments + " >" + path("out.txt") + " 2>" + path("err.txt");
        const int status = std::system(command.c_str());
        mOutput = read(path("out.txt"));
        mErrors = read(path("err.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path mRoot = fs::temp_directory_path() / ("kestrin-plot-" + std::to_string(::getpid()));
    std::string mOutput;
    std::string mErrors;
};

TEST_F(EnsemblePlotTest, WritesAPictureOfEachChartOfTheTypeAskedFor)
{
    ASSERT_EQ(ensemble("run " + path("morris") + " --jobs 1 --quiet"), 0) << mErrors;
    struct Case {
        const char* format;
        std::string start; // how a file of the type begins
    };
    for (const Case& c : {Case{"png", "\x89PNG"}, Case{"svg", "<?xml"}, Case{"pdf", "%PDF"}}) {
        const std::string out = path(std::string("plots-") + c.format);
        ASSERT_EQ(ensemble("plot " + path("morris") + " --out " + out + " --format " + c.format), 0) << mErrors;
        std::string expected;
        for (const char* name : {"indices-NepT_60", "indices-Cf_mean_31-60", "bands-Cf", "bands-NepT"}) {
            const std::string file = (fs::path(out) / (std::string(name) + "." + c.format)).string();
            expected += file + "\n";
            EXPECT_EQ(read(file).substr(0, c.start.size()), c.start) << file;
        }
        EXPECT_EQ(mOutput, expected);
    }
    // Without --out the pictures go into the ensemble's folder.
    ASSERT_EQ(ensemble("plot " + path("morris")), 0) << mErrors;
    EXPECT_TRUE(fs::exists(fs::path(path("morris")) / "plots" / "bands-Cf.png"));
}

TEST_F(EnsemblePlotTest, WhileMembersAreMissingOnlyTheBandsAreDrawn)
{
    ASSERT_EQ(ensemble("run " + path("morris") + " --members 1-4 --jobs 1 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("plot " + path("morris") + " --out " + path("plots")), 0) << mErrors;
    EXPECT_EQ(mOutput, path("plots/bands-Cf.png") + "\n" + path("plots/bands-NepT.png") + "\n");
    EXPECT_NE(mErrors.find("NepT@60: no indices drawn. 5 of 9 members have no result yet"), std::string::npos) << mErrors;
}

} // namespace
} // namespace kestrin
