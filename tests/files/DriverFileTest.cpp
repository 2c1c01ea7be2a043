// SPDX-License-Identifier: GPL-3.0-or-later
// Driver files: step and interpolated lookups, the end of the data, the reader's reset, the
// free-format records, the failures, and writing.
#include "files/DriverFile.h"

#include "FilesTestSupport.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/MessageService.h"
#include "model/ProgramSettings.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrin {
namespace {

constexpr std::string_view kHeader = "Time  names\r\ndays  units\r\n";

// A record at `time` whose driver i has the value `value` × i.
std::string record(std::string_view time, double value)
{
    std::string line(time);
    // Drivers are numbered from 1. With the value 10 the fields are 10, 20, 30 and so on, so a
    // shifted or skipped field shows as a wrong multiple.
    for (int i = 1; i <= ModelDef.numdrive; ++i) {
        line += ' ';
        line += G15(value * i).view();
    }
    line += "\r\n";
    return line;
}

// Stands in for the message display: it keeps the kind, text and buttons of each message and
// answers Ok at once, so a test never waits for a user.
class RecordingMessageService final : public MessageService {
public:
    MessageAnswer showMessage(MessageKind kind, std::string_view text, MessageButtons buttons) override
    {
        kinds.push_back(kind);
        texts.emplace_back(text);
        // The parameter hides the field of the same name, hence this->.
        this->buttons.push_back(buttons);
        return MessageAnswer::Ok;
    }
    std::vector<MessageKind> kinds;
    std::vector<std::string> texts;
    std::vector<MessageButtons> buttons;
};

class DriverFileTest : public ::testing::Test {
protected:
    // The model must be defined first, because the driver count and DriverArray are read from it.
    // Both held records are then set back to DriverArray, since lookups can return them and values
    // from an earlier test would otherwise show through.
    void SetUp() override
    {
        test::defineModelOnce();
        numdrive = ModelDef.numdrive;
        drivers = DriverArray;
        PrevDriverValues = DriverArray;
        NextDriverValues = DriverArray;
        ResetDriverReader();
    }
    // The file and the reader's position are global and outlive the fixture, so they are cleared
    // for the next test.
    void TearDown() override
    {
        CloseDriverFile();
        ResetDriverReader();
    }

    // The name test.drr is only a label for error messages; nothing is read from disk.
    void open(const std::string& records) { openDriverText(std::string(kHeader) + records, "test.drr"); }

    // The first driver's value at `time`, after checking that the others follow it.
    double lookup(double time)
    {
        GetDrivers(drivers, time);
        // The last driver must be numdrive times the first, as record() wrote it. This catches a
        // lookup that updates only part of the drivers.
        EXPECT_DOUBLE_EQ(drivers[numdrive].value, drivers[1].value * numdrive) << time;
        return drivers[1].value;
    }

    int numdrive = 0;
    drivearray drivers;
};

TEST_F(DriverFileTest, StepRecordsHoldUntilTheNextRecordsTime)
{
    open(record("1", 10) + record("3", 30));
    // Before the first record's time the first record already applies, so 0.5 gives the values of
    // time 1.
    EXPECT_EQ(lookup(0.5), 10);
    EXPECT_EQ(lookup(1), 10);
    EXPECT_EQ(lookup(2), 10);
    EXPECT_EQ(lookup(2.999), 10);
    EXPECT_EQ(lookup(3), 30);
    EXPECT_EQ(lookup(1e6), 30);
}

TEST_F(DriverFileTest, NegativeTimeInterpolatesFromThePreviousRecord)
{
    // The minus sign marks a ramp that ends at time 3. At time 2 it gives 10 + (30 - 10) × (2 - 1)
    // / (3 - 1) = 20, and at 2.5 it gives 25. The record at 4 is a step again, so 30 holds from 3
    // until then.
    open(record("1", 10) + record("-3", 30) + record("4", 40));
    EXPECT_EQ(lookup(0.5), 10);
    EXPECT_EQ(lookup(1), 10);
    EXPECT_EQ(lookup(2), 20);
    EXPECT_EQ(lookup(2.5), 25);
    EXPECT_EQ(lookup(3), 30);
    EXPECT_EQ(lookup(3.5), 30);
    EXPECT_EQ(lookup(4), 40);
}

// After the last record its values hold for every later time, whatever the stop time, without
// the lookup looping, and whatever the sign of the last record's time.
TEST_F(DriverFileTest, LookupsAfterTheLastRecordHoldItWhateverTheStopTime)
{
    // StopTime is global, so its value is kept here and put back at the end.
    const double savedStopTime = StopTime;
    for (const double stopTime : {0.0, -5.0, 10.0}) {
        StopTime = stopTime;
        // The round before has read to the end of its data, so the reader must start afresh before
        // the new text is looked up.
        ResetDriverReader();
        open(record("1", 10) + record("-3", 30));
        EXPECT_EQ(lookup(5), 30) << stopTime;
        EXPECT_EQ(lookup(20), 30) << stopTime;
        EXPECT_EQ(lookup(1e9), 30) << stopTime;
        // Infinity is later than any record time, so the search has to stop at the end of the data
        // rather than at a record that lies beyond the lookup.
        EXPECT_EQ(lookup(std::numeric_limits<double>::infinity()), 30) << stopTime;
    }
    ResetDriverReader();
    // The same with a step as the last record, where the loop above ended with a ramp.
    open(record("1", 10));
    EXPECT_EQ(lookup(std::numeric_limits<double>::infinity()), 10);
    StopTime = savedStopTime;
}

TEST_F(DriverFileTest, ReaderMovesOnlyForwardUntilReset)
{
    open(record("1", 10) + record("3", 30));
    EXPECT_EQ(lookup(3), 30);
    // Time 1 has been passed, so the reader stays at the record of time 3 instead of going back.
    // After the reset the same open text is read from its start again.
    EXPECT_EQ(lookup(1), 30);
    ResetDriverReader();
    EXPECT_EQ(lookup(1), 10);
    EXPECT_EQ(lookup(2), 10);
}

TEST_F(DriverFileTest, DataEndAtTheEndOfTheFileOrAtARecordOfZeros)
{
    // The start value -1 occurs in no record here, so the later checks of time show what the reads
    // stored.
    double time = -1;
    const auto countRecords = [&] {
        int count = 0;
        // ReadDriverLine returns false at the end of the data and leaves time and drivers as the
        // last record set them, which the checks after each count rely on.
        while (ReadDriverLine(time, numdrive, drivers))
            ++count;
        return count;
    };

    // Lines that are empty or hold only blanks after the last record count as the end of the data,
    // not as a short record.
    open(record("1", 10) + record("3", 30) + "\r\n   \r\n");
    EXPECT_EQ(countRecords(), 2);
    EXPECT_EQ(time, 3);
    EXPECT_EQ(drivers[1].value, 30);

    // A time of 0 alone does not end the data: the first record has nonzero values and counts. The
    // second is zero throughout and ends it, so the record at time 7 is not reached, even by a
    // further call.
    open(record("0", 5) + record("0", 0) + record("7", 70));
    EXPECT_EQ(countRecords(), 1);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(drivers[1].value, 5);
    EXPECT_FALSE(ReadDriverLine(time, numdrive, drivers));
}

TEST_F(DriverFileTest, FileWithoutRecordsGivesTheValuesHeldBeforeIt)
{
    // The multiples of 42 satisfy the check in lookup(). The first record is the end mark, so the
    // one at time 5 stays unread and both lookups return what NextDriverValues held.
    for (int i = 1; i <= numdrive; ++i)
        NextDriverValues[i].value = 42 * i;
    open(record("0", 0) + record("5", 50));
    EXPECT_EQ(lookup(1), 42);
    EXPECT_EQ(lookup(6), 42);
}

// A record may run on across whole lines, but one with too few numbers is refused with its
// line: at the end of the file, or where it takes numbers from a line that has some left over.
TEST_F(DriverFileTest, RecordsAreFreeFormatButShortRecordsAreRefused)
{
    std::string split = record("2", 20);
    // The record starts "2 20 40 60 ", so the first blank from position 8 on is the one after 60.
    // The line break goes there, and the record continues on an indented line.
    split.replace(split.find(' ', 8), 1, "\r\n\t  ");
    // A tab takes the place of the first blank, which substr(1) removes. The short piece at the
    // end comes after the two records that are read here.
    open("1\t" + record("", 10).substr(1) + split + "5 1 2");
    double time = 0;
    ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
    EXPECT_EQ(drivers[numdrive].value, 10 * numdrive);
    ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
    EXPECT_EQ(time, 2);
    EXPECT_EQ(drivers[numdrive].value, 20 * numdrive);

    struct ShortCase {
        std::string records;
        int line;
        std::string message;
    };
    const ShortCase cases[] = {
        {record("1", 10) + "5 1 2", 4,
         "The driver record that starts at line 4 ends with the file after 3 of its 19 numbers"},
        {record("1", 10) + "5 1 2\r\n" + record("6", 60), 5,
         "The driver record that starts at line 4 holds fewer than 19 numbers"},
    };
    for (const ShortCase& c : cases) {
        open(c.records);
        ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
        // The first driver's value must survive the failed read, so the numbers of a refused
        // record do not reach the caller.
        const double before = drivers[1].value;
        try {
            ReadDriverLine(time, numdrive, drivers);
            ADD_FAILURE() << c.message;
        } catch (const EFileError& error) {
            EXPECT_EQ(error.line(), c.line);
            EXPECT_EQ(error.fileName(), "test.drr");
            EXPECT_NE(error.message().find(c.message), std::string::npos) << error.message();
        }
        EXPECT_EQ(drivers[1].value, before);
    }
}

// Records whose times go back (day 11 before day 10) are refused where the lookup meets them.
TEST_F(DriverFileTest, RecordsOutOfTimeOrderAreRefusedWithTheirLine)
{
    open(record("1", 10) + record("11", 110) + record("-10", 100) + record("12", 120));
    EXPECT_EQ(lookup(5), 10);
    try {
        lookup(11);
        ADD_FAILURE() << "read";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.line(), 5);
        EXPECT_EQ(error.message(),
                  "Driver records must follow each other in time: the record at time 10 comes after the one at "
                  "time 11");
    }
    // Equal times are a step and a ramp that starts at once, as before.
    ResetDriverReader();
    // The ramp starts and ends at time 1, so it spans no time and 20 applies at once, up to the
    // step at 3.
    open(record("1", 10) + record("-1", 20) + record("3", 30));
    EXPECT_EQ(lookup(2), 20);
}

TEST_F(DriverFileTest, FilesWithoutRecordsAreFoundBeforeAnyLookup)
{
    // Each text is paired with whether it holds a record. A lone record of zeros is the end mark
    // and counts as none.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {std::string(kHeader), false},
        {std::string(kHeader) + "\r\n  \r\n", false},
        {std::string(kHeader) + record("0", 0), false},
        {"Time  names\rdays  units\r1 2 3\r", false}, // line ends of CR alone: one long header line
        {std::string(kHeader) + record("1", 10), true},
    };
    for (const auto& [text, hasRecords] : cases) {
        openDriverText(text, "test.drr");
        EXPECT_EQ(driverFileHasRecords(), hasRecords) << text;
    }
}

TEST_F(DriverFileTest, BadNumbersNameFileLineAndText)
{
    // Three kinds of bad number: plain letters, a word that many number parsers accept as
    // infinity, and a decimal comma.
    for (const std::string_view bad : {"abc", "INF", "1,5"}) {
        std::string second = record("2", 20);
        second.replace(second.find(' ', 2) + 1, 2, bad);
        open(record("1", 10) + second);
        double time = 0;
        ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
        try {
            ReadDriverLine(time, numdrive, drivers);
            ADD_FAILURE() << bad << " was read";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.message(), kInvalidNumber);
            EXPECT_EQ(error.fileName(), "test.drr");
            EXPECT_EQ(error.line(), 4);
            EXPECT_EQ(error.text(), bad);
        }
    }
}

TEST_F(DriverFileTest, MissingFileIsShownAndTheNextReadFails)
{
    RecordingMessageService messages;
    // The previous service is kept and put back right after the open, because the recorder is a
    // local object and must not stay registered once the test ends.
    MessageService* previous = setMessageService(&messages);
    test::TempDir dir;
    // Opening a missing file for reading does not throw: it shows one message. The failure reaches
    // the caller at the next read or lookup, as checked below.
    OpenDriverFile(dir.path("none.drr"), numdrive, DriverArray, false);
    setMessageService(previous);

    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], kDriverFileMissing);
    EXPECT_EQ(messages.kinds[0], MessageKind::Error);
    EXPECT_EQ(messages.buttons[0], MessageButtons::Ok);
    double time = 0;
    EXPECT_THROW(ReadDriverLine(time, numdrive, drivers), EFileError);
    EXPECT_THROW(GetDrivers(drivers, 1), EFileError);
}

TEST_F(DriverFileTest, WrittenFileHasFixedColumnsAndReadsBackTo13Digits)
{
    test::TempDir dir;
    const std::string fileName = dir.path("new.drr");
    drivearray values = DriverArray;
    // Sevenths have no finite decimal form, so rounding to the 13 digits of the file is visible in
    // the values read back.
    for (int i = 1; i <= numdrive; ++i)
        values[i].value = i / 7.0;
    OpenDriverFile(fileName, numdrive, DriverArray, true);
    WriteDriverLine(1.5, numdrive, values);
    WriteDriverLine(-3, numdrive, values);
    CloseDriverFile();

    const std::vector<std::string> lines = test::crlfLines(test::readBytes(fileName));
    ASSERT_EQ(lines.size(), 4u);
    // Each of the numdrive + 1 fields takes 25 characters and a blank, the last one too, so header
    // lines and records are equally long.
    const std::size_t lineLength = 26u * static_cast<std::size_t>(numdrive + 1);
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), lineLength);
    EXPECT_EQ(lines[0].substr(0, 26 + 25), L25("Time") + " " + L25(DriverArray[1].name));
    EXPECT_EQ(lines[1].substr(0, 26 + 25), L25("days") + " " + L25(DriverArray[1].units));
    EXPECT_EQ(lines[2].substr(0, 26), "1.500000000000E+000       ");
    // The minus sign takes one of the padding blanks: 20 characters and 6 blanks here, 19 and 7 in
    // the line above, 26 in both.
    EXPECT_EQ(lines[3].substr(0, 26), "-3.000000000000E+000      ");

    OpenDriverFile(fileName, numdrive, DriverArray, false);
    double time = 0;
    ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
    EXPECT_EQ(time, 1.5);
    // The value is compared with i / 7 after the same rounding to text and back, not with i / 7
    // itself, which the file cannot hold in full.
    for (int i = 1; i <= numdrive; ++i)
        EXPECT_EQ(drivers[i].value, parseNumber(E13(i / 7.0)));
    ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
    EXPECT_EQ(time, -3);
    EXPECT_FALSE(ReadDriverLine(time, numdrive, drivers));
}

// The template for a new driver file at time 0 holds only the end-of-data record. It replaces
// an old file only when complete.
TEST_F(DriverFileTest, TemplateReplacesTheOldFileWhenClosedAndHasNoRecords)
{
    test::TempDir dir;
    const std::string fileName = dir.path("template.drr");
    test::writeBytes(fileName, "old");
    drivearray zeros = DriverArray;
    OpenDriverFile(fileName, numdrive, DriverArray, true);
    WriteDriverLine(0, numdrive, zeros);
    // The new content is held back until CloseDriverFile, so a reader of the file still finds the
    // old one.
    EXPECT_EQ(test::readBytes(fileName), "old");
    CloseDriverFile();
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"template.drr"});

    OpenDriverFile(fileName, numdrive, DriverArray, false);
    double time = 0;
    // The single record has time 0 and zero values, which the reader takes as the end of the data.
    EXPECT_FALSE(ReadDriverLine(time, numdrive, drivers));
}

// The first lines of the sample site's driver file: they read as written, and the writer
// gives them back byte for byte.
const char* const kSampleLines[] = {
    "Time                      CO2 Atm                   Temp. Air Max daily       Temp. Air Min daily       Temp. Soil mean daily     H2O: precip               Incid Shortwave           NH4: deposition           NO3: deposition           Driver: Fol Litter C      Driver: Sapwood Litter    Driver: Heartwood Litte   Driver: Root Litter C     Driver: Fol Litter N      Driver: Sapwood Litter    Driver: Heartwood Litte   Driver: Root Litter N     Driver: Soil NH4          Driver: Soil NO3",
    "days                      ml m-3                    oC                        oC                        oC                        mm H2O day-1              MJ m-2 day-1              g N m-2 day-1             g N m-2 day-1             g C m-2 day-1             g C m-2 day-1             g C m-2 day-1             g C m-2 day-1             g N m-2 day-1             g N m-2 day-1             g N m-2 day-1             g N m-2 day-1             g N m-2                   g N m-2",
    "1.000000000000E+000       3.496009558804E+002       5.447653134074E+000       -2.043996308581E+000      2.559370267257E+000       1.904649665569E+001       5.779859933597E+000       1.095890410959E-003       1.095890410959E-003       -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      0.000000000000E+000       0.000000000000E+000",
    "2.000000000000E+000       3.496541140094E+002       2.186994531684E+000       -4.585056026738E+000      2.593301866436E+000       8.961044554377E-003       4.388543474531E+000       1.095890410959E-003       1.095890410959E-003       -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      0.000000000000E+000       0.000000000000E+000",
    "3.000000000000E+000       3.497073752002E+002       -6.989734994287E-001      -6.842502064356E+000      2.520104170118E+000       1.363347741840E+001       3.964772971557E+000       1.095890410959E-003       1.095890410959E-003       -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      -1.000000000000E+000      0.000000000000E+000       0.000000000000E+000",
};

std::string sampleText()
{
    std::string text;
    for (const char* line : kSampleLines) {
        std::string padded(line);
        // The literals stop after their last field's text, while the writer pads that field too.
        // Filling up to 26 × 19 = 494 characters makes the comparison byte for byte possible.
        padded.resize(26 * 19, ' ');
        text += padded + "\r\n";
    }
    return text;
}

TEST_F(DriverFileTest, SampleSiteLinesReadAndWriteBackUnchanged)
{
    openDriverText(sampleText(), "forest.drr");
    // Time 2.5 lies between two step records, so the values of time 2 must come back unblended.
    GetDrivers(drivers, 2.5);
    EXPECT_EQ(drivers[1].value, 349.6541140094);
    EXPECT_EQ(drivers[3].value, -4.585056026738);
    EXPECT_EQ(drivers[10].value, -1.0);
    GetDrivers(drivers, 3);
    EXPECT_EQ(drivers[2].value, -0.6989734994287);

    // Opening the text again goes back to its first record, as the lookups above have moved past
    // it.
    openDriverText(sampleText(), "forest.drr");
    std::vector<std::pair<double, drivearray>> records;
    double time = 0;
    // Each record is copied before the next read, which reuses the same array.
    while (ReadDriverLine(time, numdrive, drivers))
        records.emplace_back(time, drivers);
    ASSERT_EQ(records.size(), 3u);

    test::TempDir dir;
    const std::string fileName = dir.path("copy.drr");
    OpenDriverFile(fileName, numdrive, DriverArray, true);
    for (const auto& [recordTime, values] : records)
        WriteDriverLine(recordTime, numdrive, values);
    CloseDriverFile();
    EXPECT_EQ(test::readBytes(fileName), sampleText());
}

TEST_F(DriverFileTest, LookupsDuringARunAllocateNothing)
{
    std::string records;
    // Even days are ramps and odd days steps, so the lookups pass through both ways of finding a
    // value.
    for (int day = 1; day <= 400; ++day)
        records += record(std::to_string(day % 2 == 0 ? -day : day), day);
    open(records);
    lookup(1); // the first copy gives the caller's records their names
    const std::size_t before = test::allocationCount();
    // Quarter-day steps run from 1.25 to 399, one day short of the last record. GetDrivers is
    // called directly to keep the checks in lookup() out of the count.
    for (int step = 5; step <= 4 * 399; ++step)
        GetDrivers(drivers, step * 0.25);
    EXPECT_EQ(test::allocationCount(), before);
    // Day 399 is odd, so its step applies at exactly that time; the value also shows that the loop
    // really moved through the records.
    EXPECT_EQ(drivers[1].value, 399);
}

} // namespace
} // namespace kestrin
