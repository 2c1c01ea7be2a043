// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble plot: a picture of the indices per measure and of the bands per series, of
// the type asked for, and the indices left out with the reason while members are missing; of a
// fit, its objective and its measured states over time.
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Runs the ensemble program as a separate process, the way a user would, and judges it by its exit
// code, its output and the pictures it writes. The fixture creates a nine-member Morris ensemble
// in a temporary directory, and createFit adds a small fit where a test needs one. A test then
// runs members and plots them, comparing the paths printed with the files expected. The output and
// error texts are those of the latest call, so they must be looked at before the next one.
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
        // A file that cannot be opened reads as an empty text, so a missing picture fails the
        // comparison with its expected beginning.
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int ensemble(const std::string& arguments)
    {
        // The line goes through the shell without quotes, so a path with a blank in it would be
        // split in two. Each call overwrites both text files.
        const std::string command = std::string(OSTREL_ENSEMBLE) + " " + arguments + " >" + path("out.txt") + " 2>" + path("err.txt");
        const int status = std::system(command.c_str());
        mOutput = read(path("out.txt"));
        mErrors = read(path("err.txt"));
        // A process ended by a signal has no exit code; -1 keeps it apart from success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A fit's folder of the example's two treatments over their first 400 days.
    void createFit(const std::string& folder, const std::string& method)
    {
        const std::string example = testing::sourcePath("examples/calibration") + "/";
        std::string batch = read(example + "calibration.bch");
        // The search goes on behind the text put in, so that text is not searched again. The
        // second pair drops the step up to the parent directory, because the drivers are copied
        // next to the batch file.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{", 1, 1095,", ", 1, 400,"},
                                       std::pair<std::string, std::string>{"../forest.drr", "forest.drr"}})
            for (std::size_t at = batch.find(from); at != std::string::npos; at = batch.find(from, at + to.size()))
                batch.replace(at, from.size(), to);
        // A test may create several fits in one directory; without overwriting, copying the same
        // file a second time would be an error.
        fs::copy_file(example + "../forest.drr", path("forest.drr"), fs::copy_options::overwrite_existing);
        fs::copy_file(example + "doubled-n.drr", path("doubled-n.drr"), fs::copy_options::overwrite_existing);
        fs::copy_file(example + "start.par", path("start.par"), fs::copy_options::overwrite_existing);
        std::ofstream(path("calibration.bch")) << batch;
        // Both days lie within the 400 simulated. Treatment 2 has Cf alone, which the last test
        // uses to see that no plot of Cr is made for it.
        std::ofstream(path("measured.dat")) << "Treatment, Day, State, Value, State, Value\n"
                                               "1, 200, Cf, 190.37, Cr, 943.69\n"
                                               "1, 380, Cf, 7.2, Cr, 817.5\n"
                                               "2, 200, Cf, 193.93\n"
                                               "2, 380, Cf, 7.4\n";
        std::ofstream(path("fit-ranges.txt")) << "gf 20000 80000\ngr 5000 20000\n";
        // Kept small so that the runs stay short: 30 evaluations for sce, and 3 chains of 4
        // generations for the other method.
        const std::string settings = method == "sce" ? " --max-evaluations 30" : " --chains 3 --generations 4";
        ASSERT_EQ(ensemble("create " + path(folder) + " --batch " + path("calibration.bch") + " --measured "
                           + path("measured.dat") + " --ranges " + path("fit-ranges.txt") + " --method " + method
                           + settings),
                  0)
            << mErrors;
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
        // The characters @ and : of a measure become _ in the file name, so Cf:mean@31-60 gives
        // indices-Cf_mean_31-60. The order counts too: measures first, then series, as the paths
        // are printed.
        for (const char* name : {"indices-NepT_60", "indices-Cf_mean_31-60", "bands-Cf", "bands-NepT"}) {
            const std::string file = (fs::path(out) / (std::string(name) + "." + c.format)).string();
            expected += file + "\n";
            EXPECT_EQ(read(file).substr(0, c.start.size()), c.start) << file;
        }
        // Compared whole, so an additional picture or another line of output fails as well.
        EXPECT_EQ(mOutput, expected);
    }
    // Without --out the pictures go into the ensemble's folder.
    ASSERT_EQ(ensemble("plot " + path("morris")), 0) << mErrors;
    EXPECT_TRUE(fs::exists(fs::path(path("morris")) / "plots" / "bands-Cf.png"));
}

TEST_F(EnsemblePlotTest, WhileMembersAreMissingOnlyTheBandsAreDrawn)
{
    // Four of the nine members are enough for bands. The plot still ends with 0, and the reason
    // for leaving out the indices goes to the error output.
    ASSERT_EQ(ensemble("run " + path("morris") + " --members 1-4 --jobs 1 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("plot " + path("morris") + " --out " + path("plots")), 0) << mErrors;
    EXPECT_EQ(mOutput, path("plots/bands-Cf.png") + "\n" + path("plots/bands-NepT.png") + "\n");
    EXPECT_NE(mErrors.find("NepT@60: no indices drawn. 5 of 9 members have no result yet"), std::string::npos) << mErrors;
}

TEST_F(EnsemblePlotTest, AFitsObjectiveAndMeasuredStatesAreDrawnOnceItHasEvaluations)
{
    struct Case {
        const char* method;
        const char* objective; // the sampler's is its chains' log-likelihood
    };
    for (const Case& c : {Case{"sce", "objective"}, Case{"dream", "log-likelihood"}}) {
        const std::string folder = std::string("fit-") + c.method;
        createFit(folder, c.method);
        // Before any generation only the empty objective is drawn, and the measured states are
        // said to wait.
        ASSERT_EQ(ensemble("plot " + path(folder) + " --out " + path(folder + "-before")), 0) << mErrors;
        EXPECT_EQ(mOutput, path(folder + "-before/" + c.objective + ".png") + "\n");
        EXPECT_NE(mErrors.find("No measured states over time drawn"), std::string::npos) << mErrors;

        ASSERT_EQ(ensemble("run " + path(folder) + " --jobs 2 --quiet"), 0) << mErrors;
        // SVG is text, so the titles and units can be searched for in the picture. Without --out
        // it lands in the fit's own folder.
        ASSERT_EQ(ensemble("plot " + path(folder) + " --format svg"), 0) << mErrors;
        const fs::path plots = fs::path(path(folder)) / "plots";
        // First the fit's own pictures; a sampler's chains follow (their own test's).
        const std::string own = (plots / (std::string(c.objective) + ".svg")).string() + "\n"
                                + (plots / "simulated-measured.svg").string() + "\n";
        // Only the beginning is compared, because other pictures may be listed after these two.
        EXPECT_EQ(mOutput.substr(0, own.size()), own);
        const std::string objective = read((plots / (std::string(c.objective) + ".svg")).string());
        EXPECT_EQ(objective.substr(0, 5), "<?xml");
        // The plots of both treatments' measured states, named with their units.
        const std::string simulated = read((plots / "simulated-measured.svg").string());
        for (const char* title : {"Treatment 1: Cf", "Treatment 1: Cr", "Treatment 2: Cf"})
            EXPECT_NE(simulated.find(title), std::string::npos) << c.method << ": " << title;
        EXPECT_EQ(simulated.find("Treatment 2: Cr"), std::string::npos) << "treatment 2 measures no Cr";
        EXPECT_NE(simulated.find("g C m-2"), std::string::npos);
    }
}

} // namespace
} // namespace kestrin
