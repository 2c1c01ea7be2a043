// What a window following an ensemble reads: members' heads and series without the rest of
// their files, the members that came in since the last look, and the quantile bands.
#include "ensemble/EnsembleMembers.h"
#include "ensemble/EnsembleNetcdf.h"
#include "ensemble/MemberResult.h"
#include "ensemble/SeriesBands.h"
#include "files/FileError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Writes member results with predictable numbers, some damaged on purpose, and checks each way of
// reading them back: head alone, one series alone, an incremental refresh, and quantile bands
// across members. The store helper feeds most of the tests, and its formula lets an expected value
// be worked out by hand. EnsembleMembers and SeriesValues keep what they have read between calls,
// so the order of store, refresh and add is part of what is tested. The quantile selection is
// checked separately against a plain sort, without any files.
class EnsembleMembersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(mPath);
        fs::create_directories(mPath / "results");
    }
    void TearDown() override { fs::remove_all(mPath); }

    // A member whose series k holds member * 10 + k + time at times 1..3; a failed one stops
    // after the first time.
    void store(std::size_t member, bool ok = true, const std::string& message = "")
    {
        MemberResult result;
        result.ok = ok;
        result.message = message;
        result.stopTime = ok ? 4 : 1.5;
        result.measures = {double(member), -double(member)};
        result.times = ok ? std::vector<double>{1, 2, 3} : std::vector<double>{1};
        // Member 4, series 1 at time 2 holds 4 * 10 + 1 + 2 = 43. Tens tell the member, so a value
        // taken from the wrong file shows up at once.
        for (int k = 0; k < 2; ++k) {
            result.series.emplace_back();
            for (double t : result.times)
                result.series.back().push_back(double(member) * 10 + k + t);
        }
        storeMemberResult(mPath.string(), member, result);
    }

    fs::path mPath = fs::temp_directory_path() / ("kestrin-members-" + std::to_string(::getpid()));
};

TEST_F(EnsembleMembersTest, HeadsAndSeriesAreThoseOfTheWholeResult)
{
    store(1);
    store(2, false, std::string(5000, 'x')); // a message longer than the part read first
    // Member 1 is complete and member 2 failed, so the partial readers are compared with the full
    // reader on both kinds of file.
    for (std::size_t m : {1, 2}) {
        const MemberResult whole = *loadMemberResult(mPath.string(), m);
        const MemberHead head = *loadMemberHead(mPath.string(), m);
        EXPECT_EQ(head.ok, whole.ok);
        EXPECT_EQ(head.message, whole.message);
        EXPECT_EQ(head.stopTime, whole.stopTime);
        EXPECT_EQ(head.measures, whole.measures);
        for (std::size_t k : {0, 1}) {
            const MemberSeries series = *loadMemberSeries(mPath.string(), m, k);
            EXPECT_EQ(series.times, whole.times);
            EXPECT_EQ(series.values, whole.series[k]);
        }
        // Only series 0 and 1 exist. An index past the last still gives a result, but one without
        // values, unlike a missing member, which gives none.
        EXPECT_TRUE(loadMemberSeries(mPath.string(), m, 2)->values.empty());
    }
    // A result cut short counts as missing; one with a wrong entry is refused with its line.
    std::ofstream(memberResultPath(mPath.string(), 3)) << "status ok\nstop 4\n";
    // The file lacks its closing "end" line, which is how an incomplete result is told from a
    // whole one.
    EXPECT_FALSE(loadMemberHead(mPath.string(), 3));
    EXPECT_FALSE(loadMemberSeries(mPath.string(), 3, 0));
    // This one does have its "end" line, so it counts as complete and the bad number is an error
    // rather than a missing result.
    std::ofstream(memberResultPath(mPath.string(), 4)) << "status ok\nstop four\nend\n";
    EXPECT_THROW(loadMemberHead(mPath.string(), 4), EFileError);
}

TEST_F(EnsembleMembersTest, ARefreshReadsOnlyTheMembersThatCameIn)
{
    // The count of 5 is given up front, since the folder alone cannot tell how many members are
    // still to come.
    EnsembleMembers members(mPath.string(), 5);
    EXPECT_TRUE(members.refresh().empty());
    EXPECT_EQ(members.progress().missing, 5u);
    store(2);
    store(4, false, "Step size too small");
    // A refresh returns just the newly read members, in ascending order, with failed ones among
    // them.
    EXPECT_EQ(members.refresh(), (std::vector<std::size_t>{2, 4}));
    // A result already read is not read again: a changed file does not change the member.
    store(2, false, "rewritten");
    store(5, false, "Step size too small");
    store(1);
    // Member 2 is not in the list although its file was rewritten, and 1 comes before 5 although
    // it was stored later.
    EXPECT_EQ(members.refresh(), (std::vector<std::size_t>{1, 5}));
    EXPECT_TRUE(members.head(2)->ok);
    EXPECT_FALSE(members.head(3));
    // A failed member keeps the measures stored with it.
    EXPECT_EQ(members.head(5)->measures, (std::vector<double>{5, -5}));
    // Done are 1 and 2, failed are 4 and 5, and 3 is missing. Member 2 still counts as done
    // because its first reading stands.
    EXPECT_EQ(members.progress().done, 2u);
    EXPECT_EQ(members.progress().failed, 2u);
    EXPECT_EQ(members.progress().missing, 1u);
    // Equal messages are gathered into one line with their count, and "rewritten" does not appear
    // because it was never read.
    EXPECT_EQ(members.failureLines(), std::vector<std::string>{"2 x Step size too small"});
    EXPECT_TRUE(members.unreadable().empty());
}

TEST_F(EnsembleMembersTest, AResultThatCannotBeReadHidesNoneAfterIt)
{
    store(1);
    std::ofstream(memberResultPath(mPath.string(), 2)) << "status ok\nstop four\nend\n";
    store(3);
    EnsembleMembers members(mPath.string(), 3);
    // The bad file of member 2 must neither throw out of refresh nor end the pass before member 3.
    EXPECT_EQ(members.refresh(), (std::vector<std::size_t>{1, 3}));
    // An unreadable member counts as missing, not as failed: nothing is known of how its run
    // ended.
    EXPECT_EQ(members.progress().missing, 1u);
    ASSERT_EQ(members.unreadable().size(), 1u);
    EXPECT_NE(members.unreadable().at(2).find("four"), std::string::npos) << members.unreadable().at(2);
    store(2); // written again, whole
    // Unlike a member already read, an unreadable one is tried again at each refresh, and its
    // entry goes once the file reads well.
    EXPECT_EQ(members.refresh(), std::vector<std::size_t>{2});
    EXPECT_TRUE(members.unreadable().empty());
}

TEST(SelectedQuantiles, EqualThoseOfTheSortedValues)
{
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(3);
    std::normal_distribution<double> normal;
    // The sizes take in no value, a single one, and counts where a quantile falls between two
    // values.
    for (std::size_t n : {0, 1, 2, 5, 40, 1001}) {
        std::vector<double> values(n);
        for (double& v : values)
            v = std::round(normal(random) * 4); // ties too
        // Copied before the selection runs, so the expected values do not depend on what it does
        // to the order of its input.
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::array<double, 5> selected{};
        selectedQuantiles(values, kSeriesQuantiles, selected);
        for (std::size_t q = 0; q < selected.size(); ++q) {
            const double expected = sortedQuantile(sorted, kSeriesQuantiles[q]);
            // NaN compares unequal to itself, so the empty case cannot go through EXPECT_EQ.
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
    SeriesValues series(mPath.string(), 1);
    // Member 3 failed and member 6 was never stored; add answers false for both and the bands go
    // on without them.
    for (std::size_t m = 1; m <= 6; ++m)
        EXPECT_EQ(series.add(m), m != 3 && m != 6) << m;
    // Series 1 of member 4: 40 + 1 + time, at times 1 to 3.
    EXPECT_EQ(*series.valuesOf(4), (std::vector<double>{42, 43, 44}));
    EXPECT_FALSE(series.valuesOf(3));
    const SeriesBands bands = series.bands();
    EXPECT_EQ(bands.members, 4u);
    // Member 3 has just one time. Had it been taken in, the members would not share the same three
    // times.
    EXPECT_EQ(bands.times, (std::vector<double>{1, 2, 3}));
    // Members 1, 2, 4, 5 at time 2: 13, 23, 43, 53.
    const std::vector<double> atTwo = {13, 23, 43, 53};
    for (std::size_t q = 0; q < 5; ++q)
        EXPECT_DOUBLE_EQ(bands.quantiles[q][1], sortedQuantile(atTwo, kSeriesQuantiles[q]));
    // With four values the median lies halfway between the middle two: (23 + 43) / 2 = 33. The
    // second index, 1, is time 2.
    EXPECT_DOUBLE_EQ(bands.quantiles[2][1], 33);
}

} // namespace
} // namespace kestrin
