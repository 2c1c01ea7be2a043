// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble plot of a DREAM fit's folder: the chains' pictures, beside the fit's own, once a
// generation is done, and the predictive bands of each treatment and state once analysed.
#include "tests/support/EnsembleCommandTest.h"
#include "tests/support/ForestSite.h"
#include "tests/support/PredictiveBandsFixture.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

class DreamPlotTest : public testing::EnsembleCommandTest {
protected:
    DreamPlotTest() : EnsembleCommandTest("kestrin-dream-plot") {}

    void SetUp() override
    {
        EnsembleCommandTest::SetUp();
        // The example's two treatments over their first 300 days, with Cf and Cr measured.
        const std::string example = testing::sourcePath("examples/calibration") + "/";
        std::string batch = read(example + "calibration.bch");
        for (const auto& [from, to] : {std::pair{std::string(", 1, 1095,"), std::string(", 1, 300,")},
                                       std::pair{std::string("../forest.drr"), std::string("forest.drr")}})
            for (std::size_t at = batch.find(from); at != std::string::npos; at = batch.find(from, at + to.size()))
                batch.replace(at, from.size(), to);
        fs::copy_file(example + "../forest.drr", path("forest.drr"));
        fs::copy_file(example + "doubled-n.drr", path("doubled-n.drr"));
        fs::copy_file(example + "start.par", path("start.par"));
        write("calibration.bch", batch);
        write("measured.dat", "Treatment, Day, State, Value, State, Value\n"
                              "1, 200, Cf, 1.903709133625E+002, Cr, 9.436897957571E+002\n"
                              "2, 200, Cf, 1.939339413440E+002, Cr, 9.446372043032E+002\n");
        write("ranges.txt", "gf 20000 80000\ngr 5000 20000\n");
    }

    int create(const std::string& folder, const std::string& method)
    {
        return ensemble("create " + path(folder) + " --batch " + path("calibration.bch") + " --measured "
                        + path("measured.dat") + " --ranges " + path("ranges.txt") + " " + method);
    }
};

TEST_F(DreamPlotTest, DrawsTheChainsAndOnceAnalysedThePredictiveBands)
{
    ASSERT_EQ(create("dream", "--method dream --chains 3 --generations 8 --seed 2"), 0) << mErrors;
    // Before the first generation only the fit's empty log-likelihood is drawn.
    ASSERT_EQ(ensemble("plot " + path("dream")), 0) << mErrors;
    EXPECT_EQ(mOutput, path("dream/plots/log-likelihood.png\n"));
    EXPECT_NE(mErrors.find("No views of the chains drawn"), std::string::npos) << mErrors;

    ASSERT_EQ(ensemble("run " + path("dream") + " --jobs 2 --quiet"), 0) << mErrors;
    const std::string out = path("pictures");
    ASSERT_EQ(ensemble("plot " + path("dream") + " --out " + out + " --format svg"), 0) << mErrors;
    std::string expected;
    for (const char* name : {"log-likelihood", "simulated-measured", "traces", "histograms", "pairs", "rhat"})
        expected += out + "/" + name + ".svg\n";
    EXPECT_EQ(mOutput, expected);
    EXPECT_NE(mErrors.find("run analyse to draw the predictive bands"), std::string::npos) << mErrors;
    EXPECT_EQ(read(out + "/traces.svg").substr(0, 5), "<?xml");

    // The file analyse writes beside the chains (here the readers' fixture, of its own series).
    testing::writePredictiveBandsFixture(path("dream/posterior-predictive.nc"));
    ASSERT_EQ(ensemble("plot " + path("dream")), 0) << mErrors;
    expected.clear();
    for (const char* name : {"log-likelihood", "simulated-measured", "traces", "histograms", "pairs", "rhat",
                             "predictive-1-Cf", "predictive-12-Cr"})
        expected += path("dream/plots/") + name + ".png\n";
    EXPECT_EQ(mOutput, expected);
    EXPECT_EQ(read(path("dream/plots/predictive-12-Cr.png")).substr(0, 4), "\x89PNG");

    // A broken file is named.
    write("dream/posterior-predictive.nc", "not NetCDF\n");
    EXPECT_EQ(ensemble("plot " + path("dream")), 2);
    EXPECT_NE(mErrors.find("posterior-predictive.nc"), std::string::npos) << mErrors;
}

} // namespace
} // namespace kestrin
