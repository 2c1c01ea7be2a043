// SPDX-License-Identifier: GPL-3.0-or-later
// What a window following an ensemble reads: members' heads and series without the rest of
// their records, the members that came in since the last look, the records refused and why, and
// the quantile bands.
#include "ensemble/EnsembleMembers.h"
#include "ensemble/EnsembleNetcdf.h"
#include "ensemble/FileChecksum.h"
#include "ensemble/MemberResult.h"
#include "ensemble/RangesFile.h"
#include "ensemble/ResultAppender.h"
#include "ensemble/ResultStore.h"
#include "ensemble/SeriesBands.h"
#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "files/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Checks how stored results are read while an ensemble is still growing. The fixture writes a
// Monte Carlo ensemble of six members with two measures and two series, loads it once, and keeps
// an appender that stores sound results as a worker would. Tests that need damage build the text
// of a record instead and append it to a file of their own. Readers get a folder loaded anew, and
// what comes in afterwards reaches them through a refresh. One test stands apart from the fixture
// and compares two ways of computing quantiles.
class EnsembleMembersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(mPath);
        fs::create_directories(mPath / "results");
        EnsembleSetup setup;
        setup.method = EnsembleMethod::MonteCarlo;
        setup.size = 6;
        setup.measures = {"NepT@1", "Cf@2"};
        setup.series = {"Cf", "LAI"};
        const std::string ranges = "Tas -2 2\n";
        const std::vector<ParameterRange> parsed = parseRanges(ranges, "ranges.txt");
        const UnitDesign values = EnsembleFolder::valuesOf(unitDesignOf(setup, factorsOf(parsed)), parsed);
        writeFileAtomically((mPath / "ranges.txt").string(), ranges);
        writeFileAtomically((mPath / "design.txt").string(), EnsembleFolder::formatDesign(values, parsed));
        writeFileAtomically((mPath / "ensemble.txt").string(), formatSetup(setup));
        // Loaded while there are no results yet. The appender and record() take the ensemble's
        // identity and design rows from it; the tests read through reloaded() instead.
        mFolder.emplace(mPath.string());
        mFolder->load();
        mAppender = std::make_unique<ResultAppender>(*mFolder);
    }
    void TearDown() override
    {
        // The appender goes before the directory it writes to is removed.
        mAppender.reset();
        fs::remove_all(mPath);
    }

    // A member whose series k holds member * 10 + k + time at times 1..3; a failed one stops
    // after the first time.
    static MemberResult resultOf(std::size_t member, bool ok = true, const std::string& message = "")
    {
        MemberResult result;
        result.ok = ok;
        result.message = message;
        result.stopTime = ok ? 4 : 1.5;
        result.measures = ok ? std::vector<double>{double(member), -double(member)} : std::vector<double>{NAN, NAN};
        result.times = ok ? std::vector<double>{1, 2, 3} : std::vector<double>{1};
        for (int k = 0; k < 2; ++k) {
            result.series.emplace_back();
            // Member 2, series 1, time 3 holds 20 + 1 + 3 = 24. A member's values end at member *
            // 10 + 4, below the next member's first, so a mix-up of members shows.
            for (double t : result.times)
                result.series.back().push_back(double(member) * 10 + k + t);
        }
        return result;
    }
    void store(std::size_t member, bool ok = true, const std::string& message = "")
    {
        mAppender->append(member, resultOf(member, ok, message));
    }
    // The member's record as a worker writes it.
    std::string record(std::size_t member, const MemberResult& result) const
    {
        // A record carries the ensemble's fingerprint and the member's own parameter values. A
        // reader checks both, so tests alter one of them to get a record that is refused.
        return formatResultRecord(member, mFolder->fingerprint(), mFolder->values().row(member - 1), result);
    }
    void appendToFile(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary: it is closed at the end of the statement, so the text is in
        // the file before the next read. A file that is not there yet is created, and later calls
        // add to its end.
        std::ofstream(mPath / "results" / name, std::ios::app | std::ios::binary) << text;
    }
    // The folder as a new reader sees it.
    EnsembleFolder reloaded() const
    {
        EnsembleFolder folder(mPath.string());
        folder.load();
        return folder;
    }

    fs::path mPath = fs::temp_directory_path() / ("kestrin-members-" + std::to_string(::getpid()));
    std::optional<EnsembleFolder> mFolder;
    std::unique_ptr<ResultAppender> mAppender;
};

TEST_F(EnsembleMembersTest, HeadsAndSeriesAreThoseOfTheWholeResult)
{
    store(1);
    store(2, false, std::string(5000, 'x')); // a message longer than the part read first
    const EnsembleFolder folder = reloaded();
    for (std::size_t m : {1, 2}) {
        const MemberResult whole = *loadMemberResult(folder, m);
        const MemberHead head = *loadMemberHead(folder, m);
        EXPECT_EQ(whole.message, resultOf(m, m == 1, m == 1 ? "" : std::string(5000, 'x')).message);
        EXPECT_EQ(head.ok, whole.ok);
        EXPECT_EQ(head.message, whole.message);
        EXPECT_EQ(head.stopTime, whole.stopTime);
        // Only the number of measures is compared, since the failed member's are NaN and NaN
        // equals nothing, itself included.
        EXPECT_EQ(head.measures.size(), 2u);
        for (std::size_t k : {0, 1}) {
            const MemberSeries series = *loadMemberSeries(folder, m, k);
            EXPECT_EQ(series.times, whole.times);
            EXPECT_EQ(series.values, whole.series[k]);
            EXPECT_EQ(series.values, resultOf(m, m == 1).series[k]);
        }
        // The set-up has series 0 and 1. An index past them gives a result with no values, while a
        // member without a record, as below, gives no result at all.
        EXPECT_TRUE(loadMemberSeries(folder, m, 2)->values.empty());
    }
    EXPECT_FALSE(loadMemberHead(folder, 3));
    // One file for the process, whatever the number of members.
    EXPECT_EQ(std::distance(fs::directory_iterator(mPath / "results"), fs::directory_iterator()), 1);
}

TEST_F(EnsembleMembersTest, ARefreshReadsOnlyTheMembersThatCameIn)
{
    // Loaded before anything is stored, so what follows can reach members only through refresh().
    const EnsembleFolder folder = reloaded();
    EnsembleMembers members(folder);
    EXPECT_TRUE(members.refresh().empty());
    EXPECT_EQ(members.progress().missing, 6u);
    store(2);
    store(4, false, "Step size too small");
    EXPECT_EQ(members.refresh(), (std::vector<std::size_t>{2, 4}));
    // A second record of a member (overlapping slices) does not change it; a new file is read.
    store(2, false, "rewritten");
    store(5, false, "Step size too small");
    ResultAppender other(*mFolder);
    other.append(1, resultOf(1));
    // Listed by member number, although 5 was stored before 1. Member 2 is not listed again for
    // its second record.
    EXPECT_EQ(members.refresh(), (std::vector<std::size_t>{1, 5}));
    EXPECT_TRUE(members.head(2)->ok);
    EXPECT_FALSE(members.head(3));
    EXPECT_EQ(members.head(1)->measures, (std::vector<double>{1, -1}));
    // Members 1 and 2 are done, 4 and 5 failed, 3 and 6 have no record. Had the second record of
    // member 2 counted, there would be 1 done and 3 failed.
    EXPECT_EQ(members.progress().done, 2u);
    EXPECT_EQ(members.progress().failed, 2u);
    EXPECT_EQ(members.progress().missing, 2u);
    // Failures with the same message are gathered in one line with their number. The message
    // "rewritten" must not turn up, as its record was passed over.
    EXPECT_EQ(members.failureLines(), std::vector<std::string>{"2 x Step size too small"});
    EXPECT_TRUE(members.unreadable().empty());
    EXPECT_TRUE(members.problems().empty());
}

// Each record below stands for a way a result is not this member's whole, checked one. The member
// is missing with the reason, the records after it are read, and an accepted record later clears it.
TEST_F(EnsembleMembersTest, ARecordThatIsNotThisMembersWholeCheckedOneIsRefusedWithItsReason)
{
    // Changes the text of a finished record and leaves its checksum as computed for the old text.
    // The part to change must occur in it, since replacing at npos throws.
    const auto flipped = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // These three are wrong before they are turned into records, so their checksums match and it
    // is the check of the contents that must refuse them. NaN is refused here because the member
    // claims to have succeeded; a failed one may have it.
    MemberResult withNan = resultOf(4);
    withNan.measures[1] = NAN;
    MemberResult fewerMeasures = resultOf(5);
    fewerMeasures.measures.pop_back();
    MemberResult shortSeries = resultOf(6);
    shortSeries.series[1].pop_back();
    // Member 2's own values and result, so the fingerprint alone gives it away.
    const std::string foreign = formatResultRecord(2, "0123456789abcdef", mFolder->values().row(1), resultOf(2));
    struct Case {
        std::size_t member;
        std::string record;
        std::string reason;
    };
    const Case cases[] = {
        {1, flipped(record(1, resultOf(1)), "measures 1 -1", "measures 1 -7"), "checksum does not match"},
        {2, foreign, "another ensemble"},
        // Member 1's values under member 3's number, its checksums made anew: not member 3's.
        {3, formatResultRecord(3, mFolder->fingerprint(), mFolder->values().row(0), resultOf(3)), "not those of member 3"},
        {4, record(4, withNan), "not a finite number"},
        {5, record(5, fewerMeasures), "holds 1 measures where the set-up has 2"},
        {6, record(6, shortSeries), "a series holds 2 values for 3 output lines"},
    };
    std::string file;
    for (const Case& c : cases)
        file += c.record;
    file += "garbage that is no record\n" + record(2, resultOf(2)).substr(0, 20); // damage, then a record cut short
    appendToFile("other-1-0.rec", file);

    EnsembleFolder folder = reloaded();
    EnsembleMembers members(folder);
    // Heads are read without the series, so member 6 comes in at first. The next call reads its
    // series and finds the second one short, which withdraws the head and enters the refusal. It
    // must therefore run before the loop below looks for all six reasons.
    EXPECT_EQ(members.refresh(), std::vector<std::size_t>{6}); // its head is sound
    EXPECT_FALSE(hasCompleteResult(folder, 6));                  // but not its series
    EXPECT_FALSE(folder.results().head(6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_EQ(members.unreadable().count(c.member), 1u);
        EXPECT_NE(members.unreadable().at(c.member).find(c.reason), std::string::npos) << members.unreadable().at(c.member);
        EXPECT_NE(members.unreadable().at(c.member).find("results/other-1-0.rec, byte "), std::string::npos);
    }
    // The one problem is the garbage line. The unfinished record at the end of the file is not
    // reported as one, and the bytes appended further down complete it.
    ASSERT_EQ(members.problems().size(), 1u);
    EXPECT_NE(members.problems()[0].find("bytes that are no record; skipped"), std::string::npos) << members.problems()[0];

    // A flipped digit of a series is found when the series is read, and the member is refused.
    appendToFile("other-1-0.rec", record(2, resultOf(2)).substr(20));
    // Goes through the fixture's appender, so the sound record is in another file than the refused
    // one, and it still clears the refusal.
    store(1);
    // Member 3's series 0 is 30 + 1, 30 + 2 and 30 + 3. The head is untouched, so the member is
    // listed by the refresh and refused once its series is read.
    std::string damagedSeries = flipped(record(3, resultOf(3)), "series 31 32 33", "series 31 32 34");
    appendToFile("third-1-0.rec", damagedSeries);
    EXPECT_EQ(members.refresh(), (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(members.unreadable().count(1), 0u);
    EXPECT_TRUE(hasCompleteResult(folder, 2));
    EXPECT_FALSE(loadMemberSeries(folder, 3, 0));
    EXPECT_NE(folder.results().refusals().at(3).find("series do not match their checksum"), std::string::npos);
}

TEST_F(EnsembleMembersTest, WhatIsNoRegularRecordFileIsIgnoredAtOnce)
{
    store(1);
    // Both this and the folder below end in .rec, so the name alone does not tell them from a
    // record file; their kind on disk must be looked at.
    ASSERT_EQ(::mkfifo((mPath / "results" / "fifo.rec").c_str(), 0600), 0);
    fs::create_directories(mPath / "results" / "folder.rec");
    std::ofstream(mPath / "results" / "0000002.txt") << "status ok\nend\n";
    EnsembleFolder folder = reloaded();
    EnsembleMembers members(folder);
    EXPECT_EQ(members.refresh(), std::vector<std::size_t>{1}); // would hang on opening the FIFO to wait for a writer
    EXPECT_EQ(members.problems(), (std::vector<std::string>{"results/0000002.txt: not a record file; ignored",
                                                            "results/fifo.rec: not a regular file; ignored",
                                                            "results/folder.rec: not a regular file; ignored"}));

    fs::remove_all(mPath / "results");
    std::ofstream(mPath / "results") << "a file in the results' place\n";
    // Loading the folder still succeeds with a plain file where the directory should be. The error
    // comes when the results are asked for.
    EnsembleFolder file = reloaded();
    EXPECT_THROW(file.results().refresh(), EFileError);
}

TEST_F(EnsembleMembersTest, LeftoversOfProcessesThatAreGoneAreListedAndRunRemovesItsOwn)
{
    // A pid of this machine that is no process any more.
    const pid_t gone = ::fork();
    // The child leaves with _exit so that it runs none of the test program's exit handlers. The
    // parent then waits for it, as an ended child keeps its pid until it is collected.
    if (gone == 0)
        _exit(0);
    ::waitpid(gone, nullptr, 0);
    // Zeroed and filled up to one byte less than its size, so the name ends in a null even if it
    // was cut.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string cutShort = recordFileName(host, gone, 0);
    const std::string whole = record(1, resultOf(1));
    // A whole record followed by the first 100 bytes of another: the clean-up may take away the
    // tail but must keep member 1's result.
    appendToFile(cutShort, whole + record(2, resultOf(2)).substr(0, 100));
    appendToFile(recordFileName("another-node", gone, 0), record(3, resultOf(3)).substr(0, 100));
    appendToFile("0000004.txt.writing-" + std::to_string(gone), "status ok\n");
    std::ofstream(mPath / "ensemble.nc.writing") << "CDF";

    EnsembleFolder folder = reloaded();
    // The byte given is where the cut record starts, which is the length of the whole one before
    // it. The file of the other node is not listed, although its record is refused as cut short
    // just the same.
    EXPECT_EQ(folder.results().leftovers(),
              (std::vector<std::string>{"ensemble.nc.writing", "results/0000004.txt.writing-" + std::to_string(gone),
                                        "results/" + cutShort + " (its last record, cut short, from byte "
                                            + std::to_string(whole.size()) + ")"}));
    EXPECT_NE(folder.results().refusals().at(2).find("cut short"), std::string::npos);
    EXPECT_NE(folder.results().refusals().at(3).find("cut short"), std::string::npos);
    folder.results().removeOwnLeftovers();
    EXPECT_EQ(readFileText((mPath / "results" / cutShort).string()), whole);
    EXPECT_FALSE(fs::exists(mPath / "results" / ("0000004.txt.writing-" + std::to_string(gone))));
    // Another machine's file may still be written to: it stays.
    EXPECT_EQ(fs::file_size(mPath / "results" / recordFileName("another-node", gone, 0)), 100u);
    // Read by a new folder, so this is the state on disk. The unfinished netCDF file bears no
    // process id in its name; it is listed but not removed.
    EXPECT_EQ(reloaded().results().leftovers(), std::vector<std::string>{"ensemble.nc.writing"});
}

TEST(SelectedQuantiles, EqualThoseOfTheSortedValues)
{
    std::mt19937_64 random(3);
    std::normal_distribution<double> normal;
    for (std::size_t n : {0, 1, 2, 5, 40, 1001}) {
        std::vector<double> values(n);
        for (double& v : values)
            v = std::round(normal(random) * 4); // ties too
        // Copied before the call below, so the expected values do not depend on what that call
        // does to the order of values.
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::array<double, 5> selected{};
        selectedQuantiles(values, kSeriesQuantiles, selected);
        for (std::size_t q = 0; q < selected.size(); ++q) {
            const double expected = sortedQuantile(sorted, kSeriesQuantiles[q]);
            // An empty set has NaN for its quantiles, and NaN needs a test of its own because it
            // compares unequal to itself.
            if (n == 0)
                EXPECT_TRUE(std::isnan(selected[q]));
            else
                EXPECT_EQ(selected[q], expected) << "n " << n << " q " << kSeriesQuantiles[q];
        }
    }
}

TEST_F(EnsembleMembersTest, BandsAreTakenOverTheMembersThatRanToTheirEnd)
{
    for (std::size_t m = 1; m <= 5; ++m)
        store(m, m != 3, "Step size too small");
    const EnsembleFolder folder = reloaded();
    SeriesValues series(folder, 1);
    // Member 3 failed and member 6 was never stored; add() turns both down with false and does not
    // throw.
    for (std::size_t m = 1; m <= 6; ++m)
        EXPECT_EQ(series.add(m), m != 3 && m != 6) << m;
    EXPECT_EQ(*series.valuesOf(4), (std::vector<double>{42, 43, 44}));
    EXPECT_FALSE(series.valuesOf(3));
    const SeriesBands bands = series.bands();
    EXPECT_EQ(bands.members, 4u);
    EXPECT_EQ(bands.times, (std::vector<double>{1, 2, 3}));
    // Members 1, 2, 4, 5 at time 2: 13, 23, 43, 53.
    const std::vector<double> atTwo = {13, 23, 43, 53};
    // The second index is the position of the time, so 1 stands for time 2.
    for (std::size_t q = 0; q < 5; ++q)
        EXPECT_DOUBLE_EQ(bands.quantiles[q][1], sortedQuantile(atTwo, kSeriesQuantiles[q]));
    // Worked out by hand as a check that does not rest on sortedQuantile: the median of the four
    // values is (23 + 43) / 2 = 33.
    EXPECT_DOUBLE_EQ(bands.quantiles[2][1], 33);
}

} // namespace
} // namespace kestrin
