// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a driver file covers a run, and the note when it does not.
#include "engine/DriverCoverage.h"

#include "model/catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace kestrin;

// Checks the text that driverCoverageNote builds from a driver file's first and last times and a
// run's start, stop and repeat options, and the span that driverSpan reads from a file. An empty
// note means the drivers reach over all the times the run asks for. A late beginning and an early
// end each add a sentence, the beginning first. The note tests pass spans as literals, so no
// driver file is needed until the last test.
TEST(DriverCoverageTest, TheNoteNamesWhereTheDriversEndAndUntilWhenTheirValuesHold)
{
    DefineModel();
    TRunOptions options;
    EXPECT_EQ(driverCoverageNote({1, 365}, 1, 365, options), "");
    EXPECT_EQ(driverCoverageNote({1, 365}, 1, 730, options),
              "The drivers end at time 365 (days): their last values are held from 365 to the stop time, 730.");
    // Repeated drivers need only reach the end of the period.
    options.RepeatDrivers = true;
    options.RepeatDriverTime = 365;
    EXPECT_EQ(driverCoverageNote({1, 365}, 1, 3650, options), "");
    EXPECT_EQ(driverCoverageNote({1, 300}, 1, 3650, options),
              "The drivers end at time 300 (days): their last values are held from 300 to the end of each repeat "
              "period, 365.");
}

TEST(DriverCoverageTest, DriversThatBeginAfterTheFirstLookupAreNamedAsAnEarlyEndIs)
{
    DefineModel();
    TRunOptions options;
    EXPECT_EQ(driverCoverageNote({100, 365}, 1, 365, options),
              "The drivers begin at time 100 (days): their first values are held from the start time, 1, to 100.");
    // The same drivers cover a run that starts on their first day: the start time decides, not a
    // fixed day 1.
    EXPECT_EQ(driverCoverageNote({100, 365}, 100, 365, options), "");
    EXPECT_EQ(driverCoverageNote({100, 200}, 1, 365, options),
              "The drivers begin at time 100 (days): their first values are held from the start time, 1, to 100. "
              "The drivers end at time 200 (days): their last values are held from 200 to the stop time, 365.");
    // Repeated, every period but the first starts again at the beginning of the file.
    options.RepeatDrivers = true;
    options.RepeatDriverTime = 365;
    EXPECT_EQ(driverCoverageNote({1, 365}, 1, 3650, options), "");
    // Stop time 300 falls within the first period of 365, so the run never returns to the
    // beginning of the file.
    EXPECT_EQ(driverCoverageNote({10, 365}, 10, 300, options), "");
    // Here the run goes on past 365. The first period starts at 10 and is covered, but later
    // periods need values before day 10.
    EXPECT_EQ(driverCoverageNote({10, 365}, 10, 3650, options),
              "The drivers begin at time 10 (days): their first values are held from the start of each repeat "
              "period to 10.");
}

TEST(DriverCoverageTest, TheFirstAndLastRecordsAreFoundWhateverTheirSignAndAFileWithoutRecordsHasNone)
{
    DefineModel();
    const std::string name = ::testing::TempDir() + "coverage.drr";
    {
        // The inner block closes the file, so its text is on the disk before driverSpan reads it.
        std::ofstream file(name, std::ios::binary);
        file << "Time\r\ndays\r\n";
        // The records get the times 2, 4 and -6; the span must end at 6, the size of the last time
        // without its sign.
        for (int day = 1; day <= 3; ++day)
            file << (day == 3 ? -day : day) * 2 << " 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    }
    const std::optional<DriverSpan> span = driverSpan(name);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->first, 2.0);
    EXPECT_EQ(span->last, 6.0);
    {
        // Opening the file again empties it, which leaves the two header lines and no record.
        std::ofstream file(name, std::ios::binary);
        file << "Time\r\ndays\r\n";
    }
    EXPECT_EQ(driverSpan(name), std::nullopt);
    EXPECT_EQ(driverSpan(name + ".missing"), std::nullopt);
    std::remove(name.c_str());
}
