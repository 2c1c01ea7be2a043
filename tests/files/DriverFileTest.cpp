// Driver files: step and interpolated lookups, the end of the data, the reader's reset, the
// free-format records, the failures, and writing.
#include "files/DriverFile.h"

#include "AllocationCounter.h"
#include "FilesTestSupport.h"
#include "engine/ProgramSettings.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/MessageService.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrin {
namespace {

constexpr std::string_view kHeader = "Time  names\r\ndays  units\r\n";

// A record at `time` whose driver i has the value `value` × i.
std::string record(std::string_view time, double value)
{
    std::string line(time);
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        line += " " + G15(value * i).str();
    return line + "\r\n";
}

class RecordingMessageService final : public MessageService {
public:
    MessageAnswer showMessage(MessageKind kind, std::string_view text, MessageButtons buttons) override
    {
        kinds.push_back(kind);
        texts.emplace_back(text);
        this->buttons.push_back(buttons);
        return MessageAnswer::Ok;
    }
    std::vector<MessageKind> kinds;
    std::vector<std::string> texts;
    std::vector<MessageButtons> buttons;
};

class DriverFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::defineModelOnce();
        numdrive = ModelDef.numdrive;
        drivers = DriverArray;
        PrevDriverValues = DriverArray;
        NextDriverValues = DriverArray;
        ResetDriverReader();
    }
    void TearDown() override
    {
        CloseDriverFile();
        ResetDriverReader();
    }

    void open(const std::string& records) { openDriverText(std::string(kHeader) + records, "test.drr"); }

    // The first driver's value at `time`, after checking that the others follow it.
    double lookup(double time)
    {
        GetDrivers(drivers, time);
        EXPECT_DOUBLE_EQ(drivers[numdrive].value, drivers[1].value * numdrive) << time;
        return drivers[1].value;
    }

    int numdrive = 0;
    drivearray drivers;
};

TEST_F(DriverFileTest, StepRecordsHoldUntilTheNextRecordsTime)
{
    open(record("1", 10) + record("3", 30));
    EXPECT_EQ(lookup(0.5), 10);
    EXPECT_EQ(lookup(1), 10);
    EXPECT_EQ(lookup(2), 10);
    EXPECT_EQ(lookup(2.999), 10);
    EXPECT_EQ(lookup(3), 30);
    EXPECT_EQ(lookup(1e6), 30);
}

TEST_F(DriverFileTest, NegativeTimeInterpolatesFromThePreviousRecord)
{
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
    const double savedStopTime = StopTime;
    for (const double stopTime : {0.0, -5.0, 10.0}) {
        StopTime = stopTime;
        ResetDriverReader();
        open(record("1", 10) + record("-3", 30));
        EXPECT_EQ(lookup(5), 30) << stopTime;
        EXPECT_EQ(lookup(20), 30) << stopTime;
        EXPECT_EQ(lookup(1e9), 30) << stopTime;
        EXPECT_EQ(lookup(std::numeric_limits<double>::infinity()), 30) << stopTime;
    }
    ResetDriverReader();
    open(record("1", 10));
    EXPECT_EQ(lookup(std::numeric_limits<double>::infinity()), 10);
    StopTime = savedStopTime;
}

TEST_F(DriverFileTest, ReaderMovesOnlyForwardUntilReset)
{
    open(record("1", 10) + record("3", 30));
    EXPECT_EQ(lookup(3), 30);
    EXPECT_EQ(lookup(1), 30);
    ResetDriverReader();
    EXPECT_EQ(lookup(1), 10);
    EXPECT_EQ(lookup(2), 10);
}

TEST_F(DriverFileTest, DataEndAtTheEndOfTheFileOrAtARecordOfZeros)
{
    double time = -1;
    const auto countRecords = [&] {
        int count = 0;
        while (ReadDriverLine(time, numdrive, drivers))
            ++count;
        return count;
    };

    open(record("1", 10) + record("3", 30) + "\r\n   \r\n");
    EXPECT_EQ(countRecords(), 2);
    EXPECT_EQ(time, 3);
    EXPECT_EQ(drivers[1].value, 30);

    open(record("0", 5) + record("0", 0) + record("7", 70));
    EXPECT_EQ(countRecords(), 1);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(drivers[1].value, 5);
    EXPECT_FALSE(ReadDriverLine(time, numdrive, drivers));
}

TEST_F(DriverFileTest, FileWithoutRecordsGivesTheValuesHeldBeforeIt)
{
    for (int i = 1; i <= numdrive; ++i)
        NextDriverValues[i].value = 42 * i;
    open(record("0", 0) + record("5", 50));
    EXPECT_EQ(lookup(1), 42);
    EXPECT_EQ(lookup(6), 42);
}

TEST_F(DriverFileTest, RecordsAreFreeFormatAndMissingValuesAtTheEndReadAsZero)
{
    std::string split = record("2", 20);
    split.replace(split.find(' ', 8), 1, "\r\n\t  ");
    open("1\t" + record("", 10).substr(1) + split + "5 1 2");
    double time = 0;
    ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
    EXPECT_EQ(drivers[numdrive].value, 10 * numdrive);
    ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
    EXPECT_EQ(time, 2);
    EXPECT_EQ(drivers[numdrive].value, 20 * numdrive);
    ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
    EXPECT_EQ(time, 5);
    EXPECT_EQ(drivers[2].value, 2);
    EXPECT_EQ(drivers[3].value, 0);
    EXPECT_FALSE(ReadDriverLine(time, numdrive, drivers));
}

TEST_F(DriverFileTest, BadNumbersNameFileLineAndText)
{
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
    MessageService* previous = setMessageService(&messages);
    test::TempDir dir;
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
    for (int i = 1; i <= numdrive; ++i)
        values[i].value = i / 7.0;
    OpenDriverFile(fileName, numdrive, DriverArray, true);
    WriteDriverLine(1.5, numdrive, values);
    WriteDriverLine(-3, numdrive, values);
    CloseDriverFile();

    const std::vector<std::string> lines = test::crlfLines(test::readBytes(fileName));
    ASSERT_EQ(lines.size(), 4u);
    const std::size_t lineLength = 26u * static_cast<std::size_t>(numdrive + 1);
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), lineLength);
    EXPECT_EQ(lines[0].substr(0, 26 + 25), L25("Time") + " " + L25(DriverArray[1].name));
    EXPECT_EQ(lines[1].substr(0, 26 + 25), L25("days") + " " + L25(DriverArray[1].units));
    EXPECT_EQ(lines[2].substr(0, 26), "1.500000000000E+000       ");
    EXPECT_EQ(lines[3].substr(0, 26), "-3.000000000000E+000      ");

    OpenDriverFile(fileName, numdrive, DriverArray, false);
    double time = 0;
    ASSERT_TRUE(ReadDriverLine(time, numdrive, drivers));
    EXPECT_EQ(time, 1.5);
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
    EXPECT_EQ(test::readBytes(fileName), "old");
    CloseDriverFile();
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"template.drr"});

    OpenDriverFile(fileName, numdrive, DriverArray, false);
    double time = 0;
    EXPECT_FALSE(ReadDriverLine(time, numdrive, drivers));
}

TEST_F(DriverFileTest, LookupsDuringARunAllocateNothing)
{
    std::string records;
    for (int day = 1; day <= 400; ++day)
        records += record(std::to_string(day % 2 == 0 ? -day : day), day);
    open(records);
    lookup(1); // the first copy gives the caller's records their names
    const std::size_t before = test::allocationCount();
    for (int step = 5; step <= 4 * 399; ++step)
        GetDrivers(drivers, step * 0.25);
    EXPECT_EQ(test::allocationCount(), before);
    EXPECT_EQ(drivers[1].value, 399);
}

} // namespace
} // namespace kestrin
