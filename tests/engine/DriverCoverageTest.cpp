// Whether a driver file covers a run, and the note when it does not.
#include "engine/DriverCoverage.h"

#include "model/catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace kestrin;

// A note appears only when the drivers stop short of what the run needs: the stop time as given,
// or, with repetition on, the end of one repeat period. An empty string means covered.
TEST(DriverCoverageTest, TheNoteNamesWhereTheDriversEndAndUntilWhenTheirValuesHold)
{
    DefineModel();
    TRunOptions options;
    EXPECT_EQ(driverCoverageNote(365, 1, 365, options), "");
    EXPECT_EQ(driverCoverageNote(365, 1, 730, options),
              "The drivers end at time 365 (days): their last values are held from 365 to the stop time, 730.");
    // Repeated drivers need only reach the end of the period.
    options.RepeatDrivers = true;
    options.RepeatDriverTime = 365;
    // The stop time of 3650 no longer matters: drivers to 365 fill the 365-day period, whereas
    // drivers to 300 leave 65 days of each repeat on held values.
    EXPECT_EQ(driverCoverageNote(365, 1, 3650, options), "");
    EXPECT_EQ(driverCoverageNote(300, 1, 3650, options),
              "The drivers end at time 300 (days): their last values are held from 300 to the end of each repeat "
              "period, 365.");
}

TEST(DriverCoverageTest, TheLastRecordIsFoundWhateverItsSignAndAFileWithoutRecordsHasNone)
{
    DefineModel();
    const std::string name = ::testing::TempDir() + "coverage.drr";
    {
        std::ofstream file(name, std::ios::binary);
        file << "Time\r\ndays\r\n";
        // The times written are 1, 2 and -3, so the expected 3.0 shows that the sign of the last
        // one is dropped.
        for (int day = 1; day <= 3; ++day)
            file << (day == 3 ? -day : day) << " 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    }
    EXPECT_EQ(lastDriverTime(name), 3.0);
    {
        // Opening the file again truncates it, leaving the two heading lines and no record.
        std::ofstream file(name, std::ios::binary);
        file << "Time\r\ndays\r\n";
    }
    EXPECT_EQ(lastDriverTime(name), std::nullopt);
    EXPECT_EQ(lastDriverTime(name + ".missing"), std::nullopt);
    std::remove(name.c_str());
}
