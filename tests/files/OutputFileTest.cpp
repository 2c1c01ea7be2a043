// SPDX-License-Identifier: GPL-3.0-or-later
// Output files: the header, the fixed line length, the numbers read back, appending, and the
// failures of reading.
#include "files/OutputFile.h"

#include "FilesTestSupport.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/OutputTable.h"
#include "model/RunOptions.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {
namespace {

constexpr std::size_t kColumns = 227;
constexpr std::size_t kLineLength = 26 * kColumns;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::defineModelOnce();
        numstate = ModelDef.numstate;
        numprocess = ModelDef.numprocess;
        CurrentOptions.AppendOutput = false;
        fileName = dir.path("run.out");
        setValues(1.0);
    }
    void TearDown() override
    {
        CloseOutputFile();
        CurrentOptions = DefaultOptions;
    }

    // Distinct values in every column, scaled by `scale`; derivatives get a value that must
    // never appear in the file.
    void setValues(double scale)
    {
        for (int i = 1; i <= ModelDef.numdrive; ++i)
            DriverArray[i].value = scale * (i + 1.0 / 3.0);
        for (int i = 1; i <= numstate; ++i)
            StateArray[i].value = -scale * i * 1e-5;
        for (int i = 1; i <= numprocess; ++i)
            ProcessArray[i].value = i <= numstate ? 777.0 : scale * i * 1e100;
    }

    void writeRun(std::initializer_list<double> times)
    {
        OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, true);
        for (const double time : times)
            WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, time);
        CloseOutputFile();
    }

    int numstate = 0;
    int numprocess = 0;
    test::TempDir dir;
    std::string fileName;
};

TEST_F(OutputFileTest, LinesHaveTheHeaderAndFixedColumns)
{
    ASSERT_EQ(outputColumnCount(), kColumns);
    writeRun({0, 1, 1.25});
    const std::vector<std::string> lines = test::crlfLines(test::readBytes(fileName));
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), kLineLength);

    EXPECT_EQ(lines[0].substr(0, 52), R25("Time") + " " + R25(DriverArray[1].name) + " ");
    EXPECT_EQ(lines[1].substr(0, 52), R25("days") + " " + R25(DriverArray[1].units) + " ");
    const std::size_t firstProcess = 26 * (1 + 18 + 61);
    EXPECT_EQ(lines[0].substr(firstProcess, 26), R25(ProcessArray[numstate + 1].name) + " ");
    EXPECT_EQ(lines[1].substr(kLineLength - 26), R25(ProcessArray[numprocess].units) + " ");

    EXPECT_EQ(lines[2].substr(0, 26), std::string(24, ' ') + "0 ");
    EXPECT_EQ(lines[3].substr(0, 26), std::string(24, ' ') + "1 ");
    EXPECT_EQ(lines[4].substr(0, 26), std::string(21, ' ') + "1.25 ");
    EXPECT_EQ(lines[2].substr(26, 26), R25(E13(DriverArray[1].value)) + " ");
    EXPECT_EQ(lines[2].find("7.770000000000E+002"), std::string::npos);
}

TEST_F(OutputFileTest, DataReadBackTo13DigitsLineByLineAndAsATable)
{
    writeRun({0, 1.25, 36500});
    OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, false);
    drivearray drivers = DriverArray;
    statearray states = StateArray;
    processarray processes = ProcessArray;
    std::vector<double> times;
    double time = -1;
    while (ReadOutputLine(time, drivers, states, numstate, processes, numprocess)) {
        times.push_back(time);
        for (int i = 1; i <= ModelDef.numdrive; ++i)
            EXPECT_EQ(drivers[i].value, parseNumber(E13(DriverArray[i].value)));
        for (int i = 1; i <= numstate; ++i)
            EXPECT_EQ(states[i].value, parseNumber(E13(StateArray[i].value)));
        for (int i = numstate + 1; i <= numprocess; ++i)
            EXPECT_EQ(processes[i].value, parseNumber(E13(ProcessArray[i].value)));
    }
    EXPECT_TRUE(OutputFileAtEnd());
    EXPECT_EQ(times, (std::vector<double>{0, 1.25, 36500}));
    EXPECT_EQ(processes[1].value, 777.0); // derivatives are not in the file, so untouched

    const OutputTable table = readOutputTable(fileName, kColumns);
    ASSERT_EQ(table.rowCount(), 3u);
    EXPECT_EQ(table.value(1, 0), 1.25);
    EXPECT_EQ(table.value(2, 1), parseNumber(E13(DriverArray[1].value)));
    EXPECT_EQ(table.row(2).back(), parseNumber(E13(ProcessArray[numprocess].value)));
}

// A file of a few megabytes is read in several blocks; no line may be lost or split.
TEST_F(OutputFileTest, LargeFileReadsWholeAcrossBlocks)
{
    OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, true);
    for (int day = 0; day <= 500; ++day) {
        StateArray[1].value = day * 0.5;
        WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, day);
    }
    CloseOutputFile();

    const OutputTable table = readOutputTable(fileName, kColumns);
    ASSERT_EQ(table.rowCount(), 501u);
    OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, false);
    statearray states = StateArray;
    double time = -1;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        ASSERT_TRUE(ReadOutputLine(time, DriverArray, states, numstate, ProcessArray, numprocess));
        EXPECT_EQ(time, static_cast<double>(row));
        EXPECT_EQ(table.value(row, 0), time);
        EXPECT_EQ(table.value(row, 1 + 18), row * 0.5);
        EXPECT_EQ(states[1].value, row * 0.5);
    }
    EXPECT_FALSE(ReadOutputLine(time, DriverArray, states, numstate, ProcessArray, numprocess));
}

TEST_F(OutputFileTest, HeaderOnlyFileHasNoDataLines)
{
    writeRun({});
    EXPECT_EQ(readOutputTable(fileName, kColumns).rowCount(), 0u);
    OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, false);
    EXPECT_TRUE(OutputFileAtEnd());
    double time = 0;
    EXPECT_FALSE(ReadOutputLine(time, DriverArray, StateArray, numstate, ProcessArray, numprocess));
}

TEST_F(OutputFileTest, AppendedRunsFollowOneHeader)
{
    writeRun({0, 1});
    CurrentOptions.AppendOutput = true;
    setValues(2.0);
    writeRun({2, 3});

    const std::vector<std::string> lines = test::crlfLines(test::readBytes(fileName));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2].substr(0, 25), R25("0"));
    EXPECT_EQ(lines[5].substr(0, 25), R25("3"));
    const OutputTable table = readOutputTable(fileName, kColumns);
    ASSERT_EQ(table.rowCount(), 4u);
    EXPECT_EQ(table.value(1, 1), parseNumber(E13(1 + 1.0 / 3.0)));
    EXPECT_EQ(table.value(2, 1), parseNumber(E13(2 * (1 + 1.0 / 3.0))));
}

TEST_F(OutputFileTest, AppendingToAMissingFileFails)
{
    CurrentOptions.AppendOutput = true;
    try {
        OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, true);
        ADD_FAILURE() << "opened";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.message(), kFileNotFound);
        EXPECT_EQ(error.fileName(), fileName);
    }
    EXPECT_THROW(OpenOutputFile(dir.path("none.out"), numstate, StateArray, numprocess, ProcessArray, false),
                 EFileError);
}

// A run's output is written beside the old file and takes its place: a link stays a link to the
// new output and the permissions stay. A second name (a hard link) goes on naming the old
// output, complete, since the new one is a file of its own until it is whole.
TEST_F(OutputFileTest, ReplacedOutputKeepsLinksAndPermissions)
{
    namespace fs = std::filesystem;
    fs::create_directory(dir.path("real"));
    const std::string target = dir.path("real/run.out");
    writeRun({0, 1, 2});
    fs::rename(fileName, target);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/run.out", fileName);
    const std::string secondName = dir.path("real/second-name.out");
    fs::create_hard_link(target, secondName);

    const std::string oldOutput = test::readBytes(target);
    writeRun({5});
    EXPECT_TRUE(fs::is_symlink(fileName));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readOutputTable(fileName, kColumns).rowCount(), 1u);
    EXPECT_EQ(test::readBytes(secondName), oldOutput);

    fs::remove(secondName);
    writeRun({6, 7});
    EXPECT_TRUE(fs::is_symlink(fileName));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const OutputTable table = readOutputTable(fileName, kColumns);
    ASSERT_EQ(table.rowCount(), 2u);
    EXPECT_EQ(table.value(1, 0), 7.0);

    if (::geteuid() == 0)
        return; // nothing is read-only to the superuser
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_THROW(writeRun({8}), EFileError);
    EXPECT_EQ(readOutputTable(fileName, kColumns).rowCount(), 2u);
}

// Until the file is closed the old output is the file, and the new one beside it says by its
// name what it is, so that a run killed on the way leaves the old output whole.
TEST_F(OutputFileTest, ANewOutputIsWrittenBesideTheOldAndTakesItsPlaceWhenClosed)
{
    writeRun({0, 1});
    const std::string old = test::readBytes(fileName);
    OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, true);
    WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, 2);
    std::vector<std::string> names = dir.fileNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"run.out", "run.out.unfinished-" + std::to_string(::getpid())}));
    EXPECT_EQ(test::readBytes(fileName), old);
    CloseOutputFile();
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"run.out"});
    EXPECT_EQ(readOutputTable(fileName, kColumns).rowCount(), 1u);
}

// Where no new file may be made beside it, a writable output is written in place.
TEST_F(OutputFileTest, AWritableFileInAFolderClosedToNewFilesIsWrittenInPlace)
{
    namespace fs = std::filesystem;
    auto writeIntoClosedFolder = [&] {
        writeRun({0, 1});
        fs::permissions(dir.path(""), fs::perms::owner_read | fs::perms::owner_exec);
        writeRun({5});
        fs::permissions(dir.path(""), fs::perms::owner_all);
        return readOutputTable(fileName, kColumns).rowCount();
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(writeIntoClosedFolder(), 1u);
        return;
    }
    // Nothing is closed to the superuser: the writing is done by a child that is an ordinary user.
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(dir.path("").c_str(), kNobody, kNobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 3;
        if (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
            try {
                status = writeIntoClosedFolder() == 1u ? 0 : 1;
            } catch (...) {
                status = 2;
            }
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not one line in place; 2: the writing failed; 3: no ordinary user";
}

// The writer writes INF and NAN so that nothing is hidden, but no reader takes them.
TEST_F(OutputFileTest, NonFiniteValuesAreWrittenButRefusedWhenRead)
{
    StateArray[3].value = std::numeric_limits<double>::infinity();
    writeRun({0, 1});
    const std::string text = test::readBytes(fileName);
    try {
        parseOutputTable(text, "run.out", kColumns);
        ADD_FAILURE() << "read";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.message(), kInvalidNumber);
        EXPECT_EQ(error.line(), 3);
        EXPECT_EQ(error.column(), static_cast<int>(26 * (1 + 18 + 2) + 23));
        EXPECT_EQ(error.text(), "INF");
    }
}

TEST_F(OutputFileTest, ShortLinesContinueOnTheNextAndATrailingBlankLineIsNoData)
{
    std::string text = "names\r\nunits\r\n1 2\r\n3\r\n4 5 6 extra\r\n   \r\n";
    const OutputTable table = parseOutputTable(text, "short.out", 3);
    ASSERT_EQ(table.rowCount(), 2u);
    EXPECT_EQ(std::vector<double>(table.row(0).begin(), table.row(0).end()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(std::vector<double>(table.row(1).begin(), table.row(1).end()), (std::vector<double>{4, 5, 6}));

    const OutputTable cut = parseOutputTable("names\r\nunits\r\n1 2 3\r\n4", "cut.out", 3);
    ASSERT_EQ(cut.rowCount(), 2u);
    EXPECT_EQ(cut.value(1, 0), 4);
    EXPECT_EQ(cut.value(1, 2), 0);
}

// Many more lines than the writer thread's queue holds, each with other values, the awkward
// ones included, and a second run appended: every line in order, the same bytes either way.
TEST_F(OutputFileTest, LinesWrittenInTheBackgroundOrInTheCallersThreadAreTheSame)
{
    const double awkward[] = {0.0, -0.0, 5e-324, -1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), 0.5e-4, 9.9999999999995e14};
    const auto writeLines = [&](int first, int last) {
        for (int day = first; day <= last; ++day) {
            setValues(1.0 + day / 7.0);
            StateArray[1 + day % numstate].value = awkward[day % std::size(awkward)];
            WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, day * 0.25);
        }
    };
    const auto writeFile = [&](const std::string& name) {
        CurrentOptions.AppendOutput = false;
        OpenOutputFile(name, numstate, StateArray, numprocess, ProcessArray, true);
        writeLines(0, 700);
        CloseOutputFile();
        CurrentOptions.AppendOutput = true;
        OpenOutputFile(name, numstate, StateArray, numprocess, ProcessArray, true);
        writeLines(701, 720);
        CloseOutputFile();
    };
    writeFile(fileName);
    setOutputWriting(OutputWriting::InCallersThread);
    const std::string other = dir.path("other.out");
    writeFile(other);
    setOutputWriting(OutputWriting::Background);

    const std::string bytes = test::readBytes(fileName);
    EXPECT_TRUE(bytes == test::readBytes(other));
    const std::vector<std::string> lines = test::crlfLines(bytes);
    ASSERT_EQ(lines.size(), 2u + 721u);
    EXPECT_EQ(lines[2 + 720].substr(0, 25), R25("180"));
}

// Lines are written on a thread of their own or in the caller's; the bytes must not differ, and
// neither may allocate per line.
class OutputWritingTest : public OutputFileTest, public ::testing::WithParamInterface<OutputWriting> {
protected:
    void SetUp() override
    {
        OutputFileTest::SetUp();
        setOutputWriting(GetParam());
    }
    void TearDown() override
    {
        OutputFileTest::TearDown();
        setOutputWriting(OutputWriting::Background);
    }
};

INSTANTIATE_TEST_SUITE_P(BothWays, OutputWritingTest,
                         ::testing::Values(OutputWriting::Background, OutputWriting::InCallersThread),
                         [](const auto& info) {
                             return info.param == OutputWriting::Background ? "Background" : "InCallersThread";
                         });

TEST_P(OutputWritingTest, WritingLinesAllocatesNothing)
{
    OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, true);
    WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, 0);
    const std::size_t before = test::allocationCount();
    for (int day = 1; day <= 1000; ++day)
        WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, day);
    EXPECT_EQ(test::allocationCount(), before);
    CloseOutputFile();
}

// A disk that fills up in the middle of a run leaves the old output as it was: a new file is
// given up, an appended one cut back to its old length.
TEST_P(OutputWritingTest, AFailedWriteLeavesTheOldFileAsItWas)
{
    writeRun({0, 1});
    const std::string old = test::readBytes(fileName);
    std::vector<double> days(400);
    for (std::size_t day = 0; day < days.size(); ++day)
        days[day] = static_cast<double>(day);
    for (const bool append : {false, true}) {
        CurrentOptions.AppendOutput = append;
        {
            const testing::FileSizeLimit diskFull(old.size() + 3 * kLineLength);
            try {
                OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, true);
                for (const double day : days)
                    WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, day);
                CloseOutputFile();
                ADD_FAILURE() << "written";
            } catch (const EFileError& error) {
                EXPECT_EQ(error.fileName(), fileName);
                EXPECT_NE(error.message().find("Cannot write file"), std::string::npos) << error.message();
            }
            CloseOutputFile();
        }
        EXPECT_TRUE(test::readBytes(fileName) == old) << append;
        EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"run.out"});
    }
}

// A disk that fills up: the failure names the file, whichever thread wrote the line, and
// reaches the writer's caller at the latest when the file is closed.
TEST_P(OutputWritingTest, AFailedWriteIsReported)
{
    const std::string full = "/dev/full";
    if (!std::filesystem::exists(full))
        GTEST_SKIP() << "no " << full;
    try {
        OpenOutputFile(full, numstate, StateArray, numprocess, ProcessArray, true);
        for (int day = 0; day <= 1000; ++day)
            WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, day);
        CloseOutputFile();
        ADD_FAILURE() << "written";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.fileName(), full);
        EXPECT_NE(error.message().find("Cannot write file"), std::string::npos) << error.message();
    }
    CloseOutputFile(); // the error was thrown once; closing again is quiet
}

} // namespace
} // namespace kestrin
