// Analysing a folder of stored results: failed members kept with their messages, blocks with a
// failed member dropped and said so, and a refusal when fewer than half remain or members miss.
#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/MemberResult.h"
#include "ensemble/RangesFile.h"
#include "ensemble/ResultAppender.h"
#include "files/AtomicFile.h"
#include "files/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

class EnsembleAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(mPath);
        fs::create_directories(mPath / "results");
        EnsembleSetup setup;
        setup.baseSamples = 4;
        setup.resamples = 10;
        setup.measures = {"NepT@1"};
        const std::string ranges = "Tas -2 2\nbIf 0.1 0.2\n";
        mRanges = parseRanges(ranges, "ranges.txt");
        mValues = EnsembleFolder::valuesOf(unitDesignOf(setup, factorsOf(mRanges)), mRanges);
        writeFileAtomically((mPath / "ranges.txt").string(), ranges);
        writeFileAtomically((mPath / "design.txt").string(), EnsembleFolder::formatDesign(mValues, mRanges));
        writeFileAtomically((mPath / "ensemble.txt").string(), formatSetup(setup));
    }
    void TearDown() override { fs::remove_all(mPath); }

    // Stores every member's result but those `left out` in place of those stored before, those
    // in `failed` as failures with `message`.
    void storeResults(const std::set<std::size_t>& failed, const std::string& message = "Step size too small",
                      const std::set<std::size_t>& leftOut = {})
    {
        fs::remove_all(mPath / "results");
        const EnsembleFolder folder = loaded();
        ResultAppender appender(folder);
        for (std::size_t m = 1; m <= mValues.rows(); ++m) {
            if (leftOut.count(m) != 0)
                continue;
            MemberResult result;
            const auto x = mValues.row(m - 1);
            result.measures = {x[0] + 10 * x[1] * x[1]};
            if (failed.count(m) != 0) {
                result.ok = false;
                result.message = message;
                result.stopTime = 17;
            }
            appender.append(m, result);
        }
    }

    EnsembleFolder loaded() const
    {
        EnsembleFolder folder(mPath.string());
        folder.load();
        return folder;
    }

    fs::path mPath = fs::temp_directory_path() / ("kestrin-analysis-" + std::to_string(::getpid()));
    std::vector<ParameterRange> mRanges;
    UnitDesign mValues;
};

TEST_F(EnsembleAnalysisTest, AFailedMemberIsKeptAndItsBasePointDropped)
{
    storeResults({6, 7}); // both in the second base point (rows 5 to 8)
    const AnalysisSummary summary = analyseEnsemble(loaded());
    ASSERT_EQ(summary.notes.size(), 1u);
    EXPECT_EQ(summary.notes[0], "NepT@1: 1 of 4 base points dropped for failed members:\n  1 x Step size too small");
    ASSERT_EQ(summary.measures.size(), 1u);
    EXPECT_EQ(summary.measures[0].indices.size(), 4u);
    const std::string members = readFileText((mPath / "members.csv").string());
    EXPECT_EQ(members.substr(0, members.find('\n')), "member,Tas,bIf,status,message,stop_time,NepT@1");
    EXPECT_NE(members.find("\n6,"), std::string::npos);
    EXPECT_NE(members.find(",failed,Step size too small,17,nan\n"), std::string::npos) << members;
    const std::string y = readFileText((mPath / "Y.txt").string());
    EXPECT_EQ(std::count(y.begin(), y.end(), '\n'), 16);
}

TEST_F(EnsembleAnalysisTest, RefusesWithFewerThanHalfTheBasePointsOrAMissingMember)
{
    storeResults({1, 5, 9}, "Invalid, \"odd\" operation");
    try {
        analyseEnsemble(loaded());
        ADD_FAILURE() << "analysed";
    } catch (const AnalysisRefused& refusal) {
        const std::string message = refusal.what();
        EXPECT_NE(message.find("NepT@1: only 1 of 4 base points are complete, fewer than half"), std::string::npos) << message;
        EXPECT_NE(message.find("3 x Invalid, \"odd\" operation"), std::string::npos) << message;
    }
    EXPECT_FALSE(fs::exists(mPath / "indices.csv"));

    storeResults({1, 5}, "Invalid, \"odd\" operation"); // half remain: enough
    EXPECT_NO_THROW(analyseEnsemble(loaded()));
    EXPECT_NE(readFileText((mPath / "members.csv").string()).find(",failed,\"Invalid, \"\"odd\"\" operation\",17,"),
              std::string::npos);
    storeResults({1, 5}, "Invalid, \"odd\" operation", {16});
    EXPECT_THROW(analyseEnsemble(loaded()), AnalysisRefused);
}

} // namespace
} // namespace kestrin
