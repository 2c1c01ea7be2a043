// SPDX-License-Identifier: GPL-3.0-or-later
// The driver editor's text: its fixed-width columns, the file it saves, which must read back
// as the same records, and the records shown before a read error.
#include "files/DriverText.h"

#include "FilesTestSupport.h"
#include "files/DriverFile.h"
#include "files/FileError.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrin {
namespace {

// Checks the text that the driver editor shows and saves. A header and records are laid out in
// fixed-width fields, driverFileContents turns the text into file contents, and the driver file
// reader must get the same records back. Reading goes through the global driver reader, so the
// fixture closes and resets it after each test. The model has to be defined before the driver
// count and array are copied.
class DriverTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::defineModelOnce();
        numdrive = ModelDef.numdrive;
        drivers = DriverArray;
        ResetDriverReader();
    }
    void TearDown() override
    {
        CloseDriverFile();
        ResetDriverReader();
    }

    int numdrive = 0;
    drivearray drivers;
};

TEST_F(DriverTextTest, HeaderLinesHaveColumnsOf26CharactersCuttingLongerNames)
{
    // The fixture's drivers are a copy, so the new names do not touch DriverArray.
    drivers[1].name = "A driver name of thirty-one ch";
    drivers[2].name = "Short";
    const std::string text = driverTextHeader(numdrive, drivers);
    const std::size_t lineLength = DriverTextFieldWidth * static_cast<std::size_t>(numdrive + 1);
    // Two lines of equal length, each with a single newline; carriage returns come in only when
    // the file contents are made.
    ASSERT_EQ(text.size(), 2 * (lineLength + 1));
    EXPECT_EQ(text.substr(0, 26), "Time                      ");
    // The name is cut at exactly 26 characters and fills its field, so no blank separates it from
    // the next column.
    EXPECT_EQ(text.substr(26, 26), "A driver name of thirty-on");
    EXPECT_EQ(text.substr(52, 26), "Short                     ");
    EXPECT_EQ(text[lineLength], '\n');
    EXPECT_EQ(text.substr(lineLength + 1, ModelDef.timeunit.size()), ModelDef.timeunit);
    EXPECT_EQ(text.substr(lineLength + 1 + 26, drivers[1].units.size()), drivers[1].units);
}

TEST_F(DriverTextTest, SavedTextReadsBackAsTheSameRecords)
{
    // Values of up to 15 significant digits, as driver files hold them, come back exactly.
    const double values[] = {349.6009558804, -14.79253619053, 0.001095890410959, 1.5e-5, 1e20, -1,
                             0,              123456789012345, 0.1,               -3e-300};
    std::string text = driverTextHeader(numdrive, drivers);
    for (int record = 1; record <= 3; ++record) {
        // The index shifts by one with each record, so a driver gets a different value each time:
        // driver 1 has 0.001095890410959 in record 1 and 1.5e-5 in record 2. A mix-up of records
        // or columns would show.
        for (int i = 1; i <= numdrive; ++i)
            drivers[i].value = values[(i + record) % std::size(values)];
        // Record 2 gets the time -2, so the sign that marks a ramp has to survive the round trip
        // as well.
        appendDriverTextRecord(text, record == 2 ? -record : record, numdrive, drivers);
    }
    // Every field is padded, the last one too, so a line has a fixed length.
    const std::size_t lineLength = DriverTextFieldWidth * static_cast<std::size_t>(numdrive + 1);
    // The search starts at the third line, after two header lines of lineLength + 1 characters
    // each. Its newline must lie lineLength further on: 2 × (lineLength + 1) + lineLength = 3 ×
    // lineLength + 2.
    EXPECT_EQ(text.find('\n', 2 * (lineLength + 1)), 3 * lineLength + 2);

    openDriverText(driverFileContents(text), "saved.drr");
    drivearray read = DriverArray;
    double time = 0;
    for (int record = 1; record <= 3; ++record) {
        ASSERT_TRUE(ReadDriverLine(time, numdrive, read));
        EXPECT_EQ(time, record == 2 ? -record : record);
        for (int i = 1; i <= numdrive; ++i)
            EXPECT_EQ(read[i].value, values[(i + record) % std::size(values)]) << record << " " << i;
    }
    EXPECT_FALSE(ReadDriverLine(time, numdrive, read));
}

TEST_F(DriverTextTest, FileContentsEndEveryLineWithCrLf)
{
    EXPECT_EQ(driverFileContents("a\nb\n"), "a\r\nb\r\n");
    // A last line without a newline gets one, and in the next check line ends that are CR LF
    // already are not doubled. Empty text stays empty rather than becoming a blank line.
    EXPECT_EQ(driverFileContents("a\nb"), "a\r\nb\r\n");
    EXPECT_EQ(driverFileContents("a\r\nb\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(driverFileContents(""), "");
}

TEST_F(DriverTextTest, RecordsBeforeAReadErrorStayInTheText)
{
    test::TempDir folder;
    const std::string fileName = folder.path("broken.drr");
    std::string file = "Time names\r\ndays units\r\n";
    // The third record's time is not a number, so the error comes after two good records.
    for (const char* time : {"1", "2", "x3"}) {
        file += time;
        for (int i = 1; i <= numdrive; ++i)
            file += " 0.5";
        file += "\r\n";
    }
    test::writeBytes(fileName, file);
    std::string text;
    try {
        appendDriverTextRecords(text, fileName, numdrive, drivers);
        FAIL() << "no error";
    } catch (const EFileError& error) {
        EXPECT_NE(std::string(error.what()).find("x3"), std::string::npos) << error.what();
    }
    const std::size_t lineLength = DriverTextFieldWidth * static_cast<std::size_t>(numdrive + 1) + 1;
    // Only the two records are in the text: the function adds no header, and nothing of the broken
    // third record was appended.
    ASSERT_EQ(text.size(), 2 * lineLength);
    EXPECT_EQ(text.substr(lineLength, 2), "2 ");
    EXPECT_EQ(drivers[1].value, 0.5);
}

} // namespace
} // namespace kestrin
