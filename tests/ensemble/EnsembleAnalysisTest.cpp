// SPDX-License-Identifier: GPL-3.0-or-later
// Analysing a folder of stored results: failed members kept with their messages, blocks with a
// failed member dropped and said so, and a refusal when fewer than half remain or members miss.
#include "engine/ModelStartUp.h"
#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/EnsembleNetcdf.h"
#include "ensemble/MemberResult.h"
#include "ensemble/RangesFile.h"
#include "ensemble/ResultAppender.h"
#include "files/AtomicFile.h"
#include "files/FileText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <netcdf.h>
#include <set>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Checks the analysis of an ensemble folder by writing a small one to a temporary directory and
// reading back the files that result. The fixture writes the ranges, the design and the set-up;
// storeResults then fills in the results, and loaded reads the folder from disk again, so a test
// works on what is stored and not on what it holds in memory. Two tests analyse sixteen members
// with chosen failures and gaps. The last one puts a Monte Carlo ensemble in their place and reads
// its series file back with the netCDF library.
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
        // With two factors a base point takes four rows, so 4 base samples give 16 members. The
        // member numbers chosen in the tests count on this.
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
        // Without this, records of an earlier call would still decide: a member's first sound
        // record stands, and a later one does not change it.
        fs::remove_all(mPath / "results");
        const EnsembleFolder folder = loaded();
        ResultAppender appender(folder);
        for (std::size_t m = 1; m <= mValues.rows(); ++m) {
            if (leftOut.count(m) != 0)
                continue;
            MemberResult result;
            const auto x = mValues.row(m - 1);
            // Members are numbered from 1, design rows from 0. A failed member is handed over with
            // this finite measure too.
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
    // The two failures cost one base point, and the note expected below counts their message once,
    // not once per member.
    storeResults({6, 7}); // both in the second base point (rows 5 to 8)
    const AnalysisSummary summary = analyseEnsemble(loaded());
    ASSERT_EQ(summary.notes.size(), 1u);
    EXPECT_EQ(summary.notes[0], "NepT@1: 1 of 4 base points dropped for failed members:\n  1 x Step size too small");
    ASSERT_EQ(summary.measures.size(), 1u);
    EXPECT_EQ(summary.measures[0].indices.size(), 4u);
    const std::string members = readFileText((mPath / "members.csv").string());
    EXPECT_EQ(members.substr(0, members.find('\n')), "member,Tas,bIf,status,message,stop_time,NepT@1");
    EXPECT_NE(members.find("\n6,"), std::string::npos);
    // The failed member keeps its row with status, message and stop time, but its measure reads
    // nan although a finite one was handed in.
    EXPECT_NE(members.find(",failed,Step size too small,17,nan\n"), std::string::npos) << members;
    const std::string y = readFileText((mPath / "Y.txt").string());
    EXPECT_EQ(std::count(y.begin(), y.end(), '\n'), 16);
}

TEST_F(EnsembleAnalysisTest, RefusesWithFewerThanHalfTheBasePointsOrAMissingMember)
{
    // Members 1, 5 and 9 lie in three different base points (rows 1 to 4, 5 to 8 and 9 to 12), so
    // one failure in each leaves 1 of 4 complete.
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
    // The message holds a comma and quotes, so its CSV field is quoted and the quotes inside it
    // are doubled.
    EXPECT_NE(readFileText((mPath / "members.csv").string()).find(",failed,\"Invalid, \"\"odd\"\" operation\",17,"),
              std::string::npos);
    // The same two failures were accepted just above, so the refusal comes from member 16 having
    // no result.
    storeResults({1, 5}, "Invalid, \"odd\" operation", {16});
    EXPECT_THROW(analyseEnsemble(loaded()), AnalysisRefused);
}

// The series file: each member one row (a failed one missing after its stop) and the quantiles
// over the members that ran to their end, across the blocks of 1,024 members and the strips of
// 64 times it is written and read in; with no member that ran to its end, a file without times.
TEST_F(EnsembleAnalysisTest, TheSeriesFileHoldsEveryMembersRowAndTheQuantilesOfTheCompletedOnes)
{
    startModel(); // the series' names and units
    // 1,030 members fill one block of 1,024 and put 6 in the next; 70 times fill one strip of 64
    // and put 6 in the next. The failed member 1025 is the first of the second block, and it stops
    // after 40 times, inside the first strip.
    constexpr std::size_t kMembers = 1030;
    constexpr std::size_t kTimes = 70;
    constexpr std::size_t kFailed = 1025;
    constexpr std::size_t kFailedTimes = 40;
    EnsembleSetup setup;
    setup.method = EnsembleMethod::MonteCarlo;
    setup.size = kMembers;
    setup.measures = {"NepT@1"};
    setup.series = {"LAI"};
    const std::vector<ParameterRange> ranges = parseRanges("Tas -2 2\n", "ranges.txt");
    const UnitDesign values = EnsembleFolder::valuesOf(unitDesignOf(setup, factorsOf(ranges)), ranges);
    // These three replace the files SetUp wrote, so loaded() gives the Monte Carlo ensemble from
    // here on.
    writeFileAtomically((mPath / "ranges.txt").string(), "Tas -2 2\n");
    writeFileAtomically((mPath / "design.txt").string(), EnsembleFolder::formatDesign(values, ranges));
    writeFileAtomically((mPath / "ensemble.txt").string(), formatSetup(setup));
    const std::string file = (mPath / "ensemble.nc").string();
    for (const bool allFailed : {false, true}) {
        SCOPED_TRACE(allFailed ? "all failed" : "one failed");
        fs::remove_all(mPath / "results");
        fs::create_directories(mPath / "results");
        const EnsembleFolder folder = loaded();
        ResultAppender appender(folder);
        for (std::size_t m = 1; m <= kMembers; ++m) {
            MemberResult result;
            result.ok = !allFailed && m != kFailed;
            result.measures = {1.0};
            for (std::size_t t = 0; t < (result.ok ? kTimes : kFailedTimes); ++t)
                result.times.push_back(double(t));
            result.series.emplace_back();
            // The value tells its member and time, so one that lands in the wrong place shows:
            // member 2 at time 3 holds 2003.
            for (double t : result.times)
                result.series[0].push_back(double(m) * 1000 + t);
            appender.append(m, result);
        }
        // Loaded again because folder was read before the members were appended.
        writeEnsembleNetcdf(loaded(), file);
        int nc = 0;
        ASSERT_EQ(nc_open(file.c_str(), NC_NOWRITE, &nc), NC_NOERR);
        int dimension = 0;
        std::size_t times = 0;
        nc_inq_dimid(nc, "time", &dimension);
        nc_inq_dimlen(nc, dimension, &times);
        int series = 0;
        int quantiles = 0;
        ASSERT_EQ(nc_inq_varid(nc, "LAI", &series), NC_NOERR);
        ASSERT_EQ(nc_inq_varid(nc, "LAI_quantile", &quantiles), NC_NOERR);
        if (allFailed) {
            EXPECT_EQ(times, 0u);
            nc_close(nc);
            continue;
        }
        ASSERT_EQ(times, kTimes);
        std::vector<double> rows(kMembers * kTimes);
        ASSERT_EQ(nc_get_var_double(nc, series, rows.data()), NC_NOERR);
        for (std::size_t m = 1; m <= kMembers; ++m)
            for (std::size_t t = 0; t < kTimes; ++t) {
                // Rows follow each other member by member, 70 times each: member 2 at time 3 is at
                // 1 * 70 + 3 = 73.
                const double value = rows[(m - 1) * kTimes + t];
                if (m == kFailed && t >= kFailedTimes) {
                    EXPECT_TRUE(std::isnan(value)) << t;
                } else if (value != double(m) * 1000 + double(t)) {
                    // FAIL leaves the test at the first wrong value instead of reporting up to
                    // 72,100 of them. The failed member's first 40 times are compared here as
                    // well.
                    FAIL() << "member " << m << " time " << t << ": " << value;
                }
            }
        std::vector<double> written(std::size(kSeriesQuantiles) * kTimes);
        ASSERT_EQ(nc_get_var_double(nc, quantiles, written.data()), NC_NOERR);
        // The first and the last time, and the two on either side of the border between the
        // strips.
        for (const std::size_t t : {std::size_t{0}, std::size_t{63}, std::size_t{64}, kTimes - 1}) {
            // Taken in member order the values rise, so they are already sorted as sortedQuantile
            // expects.
            std::vector<double> completed;
            for (std::size_t m = 1; m <= kMembers; ++m)
                if (m != kFailed)
                    completed.push_back(double(m) * 1000 + double(t));
            for (std::size_t q = 0; q < std::size(kSeriesQuantiles); ++q)
                EXPECT_EQ(written[q * kTimes + t], sortedQuantile(completed, kSeriesQuantiles[q])) << t << " " << q;
        }
        nc_close(nc);
    }
}

} // namespace
} // namespace kestrin
