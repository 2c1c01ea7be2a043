// SPDX-License-Identifier: GPL-3.0-or-later
// The ranges file: its layout, its distributions and every refusal with its place.
#include "ensemble/RangesFile.h"

#include "files/FileError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestrin {
namespace {

// Range texts are given to parseRanges as strings, so no file is needed and the name passed along
// serves only for messages. The tests follow a line from its fields to a ParameterRange, then from
// the range's two numbers and distribution to the values valueAt gives. The last one takes faulty
// texts through a table and checks each part of the EFileError. Two conventions for the fourth
// field are covered: the default and that of a folder's own copy.
TEST(RangesFileTest, ReadsBoundsGroupsAndDistributionsWithBlanksCommasAndComments)
{
    // The text starts with a UTF-8 byte order mark and its first line ends in CR LF; neither may
    // upset the parser. The fields are parted by blanks, commas or tabs, and a comment may follow
    // them.
    const auto ranges = parseRanges("\xEF\xBB\xBF# symbol lower upper group dist\r\n"
                                    "Deltad 30 50\n"
                                    "\n"
                                    "Tas,-1,2, snow   # a group\n"
                                    "bIf\t0.1\t0.5\tNA\tlogunif\n"
                                    "   Womega 1 0.2 NA norm\n"
                                    "aNf,0,2,NA\n",
                                    "r.txt");
    // The comment line and the blank line give no range, which leaves five of the seven lines.
    ASSERT_EQ(ranges.size(), 5u);
    EXPECT_EQ(ranges[0].symbol, "Deltad");
    EXPECT_EQ(ranges[0].paramIndex, 1);
    EXPECT_EQ(ranges[0].distribution, Distribution::Uniform);
    EXPECT_EQ(ranges[0].group, "");
    EXPECT_EQ(ranges[1].first, -1.0);
    EXPECT_EQ(ranges[1].group, "snow");
    EXPECT_EQ(ranges[2].distribution, Distribution::LogUniform);
    // NA stands for no group and reads as the empty string, the same as a line with no fourth
    // field.
    EXPECT_EQ(ranges[2].group, "");
    EXPECT_EQ(ranges[3].distribution, Distribution::Normal);
    EXPECT_EQ(ranges[3].group, "");
    EXPECT_EQ(ranges[4].second, 2.0);
    EXPECT_EQ(ranges[4].group, "");
}

TEST(RangesFileTest, AFolderMadeBeforeKeepsItsDistributionInTheFourthFieldAndItsDashGroups)
{
    // The default convention refuses both a distribution in the fourth field and "-" as the group,
    // as the table of faults below shows; FolderCopy has to accept them.
    const auto ranges = parseRanges("bIf 0.1 0.5 logunif\nWomega 1 0.2 - norm\nTas -1 2 -\n", "ranges.txt",
                                    RangesConvention::FolderCopy);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].distribution, Distribution::LogUniform);
    EXPECT_EQ(ranges[1].distribution, Distribution::Normal);
    for (const ParameterRange& range : ranges)
        EXPECT_EQ(range.group, "");
}

TEST(RangesFileTest, QuantilesFollowEachDistribution)
{
    // The distribution is not set at first, so the first two checks are of the default one.
    ParameterRange range;
    range.first = 1.0;
    range.second = 100.0;
    EXPECT_EQ(range.valueAt(0.0), 1.0);
    EXPECT_EQ(range.valueAt(1.0), 100.0);
    range.distribution = Distribution::LogUniform;
    // Halfway on the log scale between 1 and 100 is sqrt(1 * 100) = 10.
    EXPECT_NEAR(range.valueAt(0.5), 10.0, 1e-12);
    range.distribution = Distribution::Triangular;
    EXPECT_NEAR(range.valueAt(0.5), 50.5, 1e-12);
    // With its peak midway, the lower half of the triangle has the cumulative probability 2x^2 at
    // the fraction x of the width: 0.125 gives x = 0.25, so the value is 25.75.
    EXPECT_NEAR(range.valueAt(0.125), 1.0 + 99.0 * 0.25, 1e-12);
    range.distribution = Distribution::Normal;
    // For a normal the two numbers are the mean and the standard deviation, here 1 and 2, and no
    // longer bounds.
    range.second = 2.0;
    EXPECT_NEAR(range.valueAt(0.5), 1.0, 1e-12);
    EXPECT_NEAR(range.valueAt(0.975), 1.0 + 2.0 * 1.959963984540054, 1e-9);
    // The normal's own quantiles at 0 and 1 are infinite, so valueAt must keep the ends finite for
    // a model run to use them.
    EXPECT_TRUE(std::isfinite(range.valueAt(0.0)));
    EXPECT_TRUE(std::isfinite(range.valueAt(1.0)));
    range.distribution = Distribution::LogNormal;
    // The mean and standard deviation are those of the logarithm, so the median is exp(1), about
    // 2.718.
    EXPECT_NEAR(range.valueAt(0.5), std::exp(1.0), 1e-12);
}

TEST(RangesFileTest, RefusesEachFaultNamingTheFileLineAndText)
{
    struct Case {
        std::string text;
        std::string message;
        int line;
        std::string offending;
    };
    const Case cases[] = {
        {"Deltad 30\n", "A range needs a parameter symbol, a lower and an upper bound", 1, "Deltad 30"},
        {"Deltad 30 50 g unif extra\n", "Too many fields", 1, "extra"},
        {"# c\nNoSuch 1 2\n", "Unknown parameter symbol", 2, "NoSuch"},
        {"Deltad 3x0 50\n", "Invalid numeric format", 1, "3x0"},
        {"Deltad 50 50\n", "The lower bound must be below the upper bound", 1, "50"},
        {"Deltad 50 30\n", "The lower bound must be below the upper bound", 1, "50"},
        {"bIf 0 1 NA logunif\n", "A log-uniform range needs bounds above zero", 1, "0"},
        {"bIf -1 1 g logunif\n", "A log-uniform range needs bounds above zero", 1, "-1"},
        {"Tas 1 0 NA norm\n", "The standard deviation must be above zero", 1, "0"},
        {"Tas 1 2 g weibull\n", "Unknown distribution", 1, "weibull"},
        {"Tas 1 2\nDeltad 1 2\nTas 0 1\n", "Parameter already given on line 1", 3, "Tas"},
        {"# nothing\n\n", "No parameter ranges", 0, ""},
        {"aNf 0,96 1.44\n", "\"0,96\" is not a number: a bound takes a decimal point, as in \"0.96\"", 1, "0,96"},
        {"aNf\t0.96 1,44 NA unif\n", "\"1,44\" is not a number: a bound takes a decimal point, as in \"1.44\"", 1,
         "1,44"},
        {"aH 2.4E-5 3.6E-5 norm\n",
         "A fourth field is the group, as SALib reads it: give no group as NA before the distribution, as in "
         "\"aH 2.4E-5 3.6E-5 NA norm\"",
         1, "norm"},
        {"Tas 1 2 - norm\n", "SALib reads \"-\" as a group named \"-\": give no group as NA", 1, "-"},
        {"Tas 1 2 g unif x\n", "Too many fields", 1, "x"},
        {"rm 2444444444444444444 0.1 NA lognorm\n", "The range gives values beyond the largest number", 1,
         "2444444444444444444"},
        {"Tas -1e308 1e308\n", "The range gives values beyond the largest number", 1, "-1e308"},
        {"Tas 1 2 g\nbIf 0.1 0.5 g logunif\n", "Every parameter is in group \"g\": they move as one factor", 0, ""},
        {"Tas 1 " + std::string(2'000'000, 'a') + "\n", "Invalid numeric format", 1, std::string(40, 'a')},
    };
    for (const Case& c : cases) {
        // The text is cut because the last case would flood the trace.
        SCOPED_TRACE(c.text.substr(0, 60));
        try {
            parseRanges(c.text, "ranges.txt");
            ADD_FAILURE() << "accepted";
        } catch (const EFileError& error) {
            EXPECT_NE(error.message().find(c.message), std::string::npos) << error.message();
            EXPECT_EQ(error.fileName(), "ranges.txt");
            EXPECT_EQ(error.line(), c.line);
            EXPECT_EQ(error.text(), c.offending);
            // The limit matters for the overlong field: the message must not carry it whole.
            EXPECT_LT(std::string(error.what()).size(), 400u);
        }
    }
}

} // namespace
} // namespace kestrin
