// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line runner: its refusals, its exit codes and the files it leaves.
#include "files/OutputTable.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "engine/ModelStartUp.h"
#include "programs/CommandLine.h"
#include "tests/support/ForestSite.h"
#include "tests/support/RunOptionCases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Tests the command-line runner at two levels. The CommandLine tests parse and apply arguments
// inside the test process and read the option globals that result; the files named by
// baseArguments are made up, as no run follows. The CommandLineProgram tests start the built
// program through a shell, in a folder of their own, and check its exit status, its standard error
// and the files it leaves. They expect status 0 for a finished run, 1 for an error during the run,
// 2 for refused input and 128 plus the signal number for a stopped run. Tests that read an output
// table back call startModel before outputColumnCount.
std::vector<std::string> baseArguments()
{
    return {"--params", "p.par", "--drivers", "d.drr", "--output", "o.out", "--start", "1", "--stop", "100"};
}

// The extra arguments come last, so a repeated option overrides the base one: an extra --stop 1
// replaces --stop 100. Corrections returned by applyCommandLine are dropped here.
void applyArguments(std::vector<std::string> extra)
{
    std::vector<std::string> arguments = baseArguments();
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    applyCommandLine(parseCommandLine(arguments));
}

// The message is compared whole, so a change of wording in the program needs the same change in
// the cases.
struct Refusal {
    std::vector<std::string> extra;
    std::string message;
};

TEST(CommandLine, RefusesInvalidValuesWithTheChecksMessages)
{
    startModel();
    // The case --stop 1 meets the --start 1 of the base arguments, so it shows that equal times
    // are refused too. The case 1,5 shows that a decimal comma is not read as a number.
    const Refusal cases[] = {
        {{"--time-step", "0"}, "--time-step 0: the integrator time step must be greater than 0."},
        {{"--time-step", "-1"}, "--time-step -1: the integrator time step must be greater than 0."},
        {{"--output-offset", "1.5"}, "--output-offset: \"1.5\" is not a whole number."},
        {{"--repeat-drivers", "0"}, "--repeat-drivers: \"0\" is less than 1: a period is at least 1 time unit."},
        {{"--reset-states", "2.5"}, "--reset-states: \"2.5\" is not a whole number."},
        {{"--steady-state", "1"}, "--steady-state and --steady-period go together."},
        {{"--steady-state", "-1", "--steady-period", "30"},
         "--steady-state: \"-1\" is not greater than 0: the criterion is a percentage above 0."},
        {{"--steady-state", "1", "--steady-period", "0"}, "--steady-period: \"0\" is less than 1: a period is at least 1 time unit."},
        {{"--stop", "1e300"},
         "--stop: \"1e300\" is out of range: a whole number from -2147483647 to 2147483647 is needed."},
        {{"--time-step", "1,5"}, "--time-step: \"1,5\" is not a number."},
        {{"--stop", "1"}, "The stop time must be greater than the start time."},
        {{"--frobnicate"}, "Unknown argument \"--frobnicate\"."},
        {{"--output"}, "--output needs a value."},
    };
    for (const Refusal& c : cases) {
        // Parsing and applying both happen inside the call, so it does not matter which of them
        // refuses. An exception of another type is not caught and fails the test.
        try {
            applyArguments(c.extra);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(CommandLine, SetsTheOptionsOfTheRun)
{
    startModel();
    applyArguments({"--time-step", "0.25", "--output-step", "2", "--reset-states", "365", "--hold-states",
                    "--steady-state", "5", "--steady-period", "30", "--append"});
    EXPECT_EQ(CurrentOptions.IntegratorTimeStep, 0.25);
    // No argument above sets the discrete step; it has to be 1 beside an integrator step of 0.25
    // and an output step of 2.
    EXPECT_EQ(CurrentOptions.DiscreteTimeStep, 1);
    EXPECT_EQ(CurrentOptions.OutputTimeStep, 2);
    // The arguments ask for a state reset and a steady state together, so this does not tell which
    // of the two clears the flag.
    EXPECT_FALSE(CurrentOptions.NormalRun);
    EXPECT_TRUE(CurrentOptions.ResetStates);
    EXPECT_EQ(CurrentOptions.ResetStateTime, 365);
    EXPECT_TRUE(CurrentOptions.HoldStatesConstant);
    // Entered as a percentage and kept as a fraction: 5 becomes 0.05.
    EXPECT_DOUBLE_EQ(CurrentOptions.SteadyStateCriterion, 0.05);
    EXPECT_EQ(CurrentOptions.SteadyStateTime, 30);
    EXPECT_TRUE(CurrentOptions.AppendOutput);
    EXPECT_EQ(StartTime, 1);
    EXPECT_EQ(StopTime, 100);
    EXPECT_EQ(OutputFileName, "o.out");

}

// The cases come from shared test support and carry the values expected after entry. Each is
// either accepted, perhaps with a correction, or refused, and both outcomes are checked against
// commandLineRefuses.
TEST(CommandLine, EntersTheTimeStepsAsTheOptionsDialogDoes)
{
    startModel();
    for (const testing::RunOptionCase& c : testing::runOptionCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"--params", "p.par", "--drivers", "d.drr", "--output", "o.out"};
        for (const std::string& option : testing::commandLineOptions(c))
            arguments.push_back(option);
        try {
            const std::vector<std::string> corrections = applyCommandLine(parseCommandLine(arguments));
            EXPECT_FALSE(c.commandLineRefuses);
            // In an accepted case the expected message is the correction reported, and an empty
            // one means that nothing was corrected. In a refused case the same field holds the
            // text of the error.
            EXPECT_EQ(corrections.empty() ? "" : corrections.front(), c.commandLineMessage);
            EXPECT_LE(corrections.size(), 1u);
            EXPECT_EQ(CurrentOptions.IntegratorTimeStep, c.integratorStepAfter);
            EXPECT_EQ(CurrentOptions.OutputTimeStep, c.outputStepAfter);
            EXPECT_EQ(CurrentOptions.DiscreteTimeStep, c.discreteStepAfter);
            EXPECT_EQ(CurrentOptions.OutputOffset, c.offsetAfter);
        } catch (const UsageError& error) {
            EXPECT_TRUE(c.commandLineRefuses);
            EXPECT_EQ(error.what(), std::string(c.commandLineMessage));
        }
    }
}

// Runs the program and returns its exit code; standard error goes to `errors`.
class CommandLineProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep the folders apart when several tests run at the
        // same time.
        mFolder = fs::temp_directory_path() / ("cli-" + std::to_string(::getpid()) + "-"
                                               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mFolder);
        mDrivers = (mFolder / "summer.drr").string();
        // Binary mode writes the CR LF line ends as they stand. The stream closes at the end of
        // SetUp, so the program finds the file complete.
        std::ofstream file(mDrivers, std::ios::binary);
        file << "Time\r\ndays\r\n";
        for (int day = 1; day <= 30; ++day)
            file << day << " 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // The arguments reach the shell unquoted: a test can append a pipe to them, but paths must
    // hold no blanks. The prefix goes in front of the program, for a limit or a timeout. Standard
    // error lands in stderr.txt inside the test's folder, which therefore counts as a file
    // wherever a test counts the folder's entries after a run.
    int run(const std::string& arguments, const std::string& prefix = "")
    {
        const std::string errorFile = (mFolder / "stderr.txt").string();
        const std::string command = prefix + std::string(OSTREL_CLI) + " " + arguments + " 2>" + errorFile;
        const int status = std::system(command.c_str());
        std::ifstream in(errorFile);
        // Replaces the text of the run before, so the checks see only the latest messages.
        errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A shell that was itself ended by a signal has no exit code and gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Without a parameter file the shipped forest example is used. The drivers are always those of
    // SetUp, so tests with other driver files spell their arguments out.
    std::string files(const std::string& output, const std::string& params = "")
    {
        return "--params " + (params.empty() ? testing::sourcePath("examples/forest.par") : params) + " --drivers "
               + mDrivers + " --output " + output;
    }

    // Starts the program without waiting for it; its process id names its unfinished output.
    static pid_t start(const std::string& arguments)
    {
        // With exec the program takes the place of the shell and keeps its process id. Without it,
        // signals sent to the returned id would reach the shell, and the name of the unfinished
        // file would not match.
        const std::string command = std::string("exec ") + OSTREL_CLI + " " + arguments + " 2>/dev/null";
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return -1;
        return pid;
    }
    // Also collects the ended process. A program killed outright gives -1, while one that catches
    // the signal and exits by itself gives its own status.
    static int exitStatus(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits until the file exists and is not empty; false if that never comes.
    static bool waitForFile(const fs::path& file)
    {
        // Gives up after 6000 tries of 10 ms, about a minute.
        for (int tries = 0; tries < 6000; ++tries) {
            std::error_code error;
            // The error has to be checked as well: for a missing file file_size returns the
            // largest value of its type, which is greater than 0.
            if (fs::file_size(file, error) > 0 && !error)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Binary, so that comparisons are byte for byte. A file that cannot be opened reads as an
    // empty text.
    static std::string readText(const std::string& fileName)
    {
        std::ifstream in(fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path mFolder;
    std::string mDrivers;
    // Filled by run only; programs launched with start send their messages to /dev/null.
    std::string errors;
};

TEST_F(CommandLineProgram, ARunWritesTheOutputFile)
{
    const std::string output = (mFolder / "run.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 10"), 0) << errors;
    startModel();
    const OutputTable table = readOutputTable(output, outputColumnCount());
    // Ten days give eleven rows: one row stands ahead of them, so the row at index 10 holds time
    // 10.
    EXPECT_EQ(table.rowCount(), 11u);
    EXPECT_EQ(table.value(10, 0), 10);
    EXPECT_NE(errors.find("11 output lines written"), std::string::npos) << errors;
}

// The notices come in spite of --quiet, and the run still ends with 0. Drivers that end exactly at
// the stop time, or begin exactly at the start time, give no notice.
TEST_F(CommandLineProgram, SaysBeforeTheRunWhenTheDriversBeginAfterTheStartOrEndBeforeTheStopTime)
{
    const std::string output = (mFolder / "run.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 30 --quiet"), 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(run(files(output) + " --start 1 --stop 40 --quiet"), 0) << errors;
    EXPECT_EQ(errors, "The drivers end at time 30 (days): their last values are held from 30 to the stop time, 40.\n");
    {
        // The inner block closes the stream, so the new drivers are on disk before the next run
        // reads them.
        std::ofstream file(mDrivers, std::ios::binary);
        file << "Time\r\ndays\r\n";
        for (int day = 10; day <= 30; ++day)
            file << day << " 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    }
    EXPECT_EQ(run(files(output) + " --start 1 --stop 30 --quiet"), 0) << errors;
    EXPECT_EQ(errors, "The drivers begin at time 10 (days): their first values are held from the start time, 1, to 10.\n");
    EXPECT_EQ(run(files(output) + " --start 10 --stop 30 --quiet"), 0) << errors;
    EXPECT_EQ(errors, "");
}

TEST_F(CommandLineProgram, RefusalsWriteNothing)
{
    const std::string output = (mFolder / "refused.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 10 --output-step 0.5"), 2);
    EXPECT_NE(errors.find("--output-step 0.5: the output time step is less than"), std::string::npos) << errors;
    EXPECT_EQ(run(files(output, (mFolder / "missing.par").string()) + " --start 1 --stop 10"), 2);
    // No test creates the parameter file x either, so the message about the driver file shows that
    // the drivers are reported first.
    EXPECT_EQ(run("--params x --drivers " + (mFolder / "missing.drr").string() + " --output " + output
                  + " --start 1 --stop 10"),
              2);
    EXPECT_NE(errors.find("Cannot read driver file. File does not exist."), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(output));
}

// An output that is the run's parameter or driver file, under its own name, through a symbolic
// link or as a second hard link, is refused and the input stays as it was.
TEST_F(CommandLineProgram, AnOutputThatIsAnInputIsRefusedAndTheInputKept)
{
    const std::string params = (mFolder / "site.par").string();
    // A copy, so that a failing check would overwrite this file and not the shipped example.
    fs::copy_file(testing::sourcePath("examples/forest.par"), params);
    // A relative target is resolved from the folder of the link, so this points to the copy beside
    // it.
    fs::create_symlink("site.par", mFolder / "link.par");
    fs::create_hard_link(mDrivers, mFolder / "hard.drr");
    const std::string paramText = readText(params);
    const std::string driverText = readText(mDrivers);
    const std::pair<std::string, std::string> cases[] = {
        {params, "parameter file"},
        {(mFolder / "link.par").string(), "parameter file"},
        {mDrivers, "driver file"},
        {(mFolder / "hard.drr").string(), "driver file"},
    };
    for (const auto& [output, role] : cases) {
        // Appending would damage an input just as replacing it would, so each name is tried both
        // ways.
        for (const char* append : {"", " --append"}) {
            EXPECT_EQ(run(files(output, params) + " --start 1 --stop 10" + append), 2) << output << append;
            EXPECT_NE(errors.find("The output file \"" + output + "\" is the same file as the " + role),
                      std::string::npos)
                << errors;
        }
    }
    EXPECT_EQ(readText(params), paramText);
    EXPECT_EQ(readText(mDrivers), driverText);
}

// A run killed on the way (kill -9, a power cut) leaves the old output whole; what it wrote
// stands beside it under a name that says what it is.
TEST_F(CommandLineProgram, AKilledRunLeavesTheOldOutputWhole)
{
    const std::string output = (mFolder / "run.out").string();
    ASSERT_EQ(run(files(output) + " --start 1 --stop 10 --quiet"), 0) << errors;
    const std::string old = readText(output);
    // A hundred years of daily lines keep the program busy long enough to be caught while it is
    // writing.
    const pid_t pid = start(files(output) + " --start 1 --stop 36500 --quiet");
    // Has to come before the kill: start returns -1 on failure, and kill with -1 signals every
    // process the user may reach.
    ASSERT_GT(pid, 0);
    const fs::path unfinished = output + ".unfinished-" + std::to_string(pid);
    // Kept in a variable and asserted only after the kill, so that a wait in vain leaves no
    // program running.
    const bool started = waitForFile(unfinished);
    ::kill(pid, SIGKILL);
    // Waits for the process to be gone, so the files no longer change when they are checked.
    exitStatus(pid);
    ASSERT_TRUE(started);
    // Compared as a bool so that a failure does not print both files in full.
    EXPECT_TRUE(readText(output) == old);
    EXPECT_TRUE(fs::exists(unfinished));
}

// SIGTERM, as a cluster's scheduler sends it at a time limit, stops the run as Ctrl-C does:
// the lines written up to then are the output, whole, and the exit status says which signal.
TEST_F(CommandLineProgram, SigtermStopsTheRunAsCtrlCDoes)
{
    const std::string output = (mFolder / "run.out").string();
    // The shell's convention of 128 plus the signal number: 2 gives 130 and 15 gives 143. The
    // program must exit with these itself, because exitStatus gives -1 for a death by signal.
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& [signal, status] : signals) {
        const pid_t pid = start(files(output) + " --start 1 --stop 36500 --quiet");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitForFile(output + ".unfinished-" + std::to_string(pid)));
        ::kill(pid, signal);
        EXPECT_EQ(exitStatus(pid), status);
        startModel();
        const OutputTable table = readOutputTable(output, outputColumnCount());
        ASSERT_GT(table.rowCount(), 1u);
        // A finished run would have 36500 + 1 rows, so fewer shows that the signal did cut it
        // short.
        EXPECT_LT(table.rowCount(), 36501u);
        EXPECT_EQ(table.value(table.rowCount() - 1, 0), static_cast<double>(table.rowCount() - 1));
        // Each line takes 26 characters per column and 2 for its end, and two heading lines
        // precede the rows. A last line cut off midway would break the sum.
        EXPECT_EQ(fs::file_size(output), (table.rowCount() + 2) * (26 * outputColumnCount() + 2));
        // The drivers and the output: the unfinished file is gone, and start leaves no stderr.txt.
        EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 2);
    }
}

// Driver files that hold no record, or records that cannot be right, are refused with the file
// and the line instead of running on drivers of 0 or misaligned values.
TEST_F(CommandLineProgram, DriverFilesWithoutRecordsOrWithBadRecordsAreRefused)
{
    const std::string output = (mFolder / "run.out").string();
    ASSERT_EQ(run(files(output) + " --start 1 --stop 10 --quiet"), 0) << errors;
    const std::string old = readText(output);
    const std::string header = "Time\r\ndays\r\n";
    // Begins with a blank and lacks the time, so a case puts the time in front.
    const std::string day = " 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "The driver file holds no driver records."},
        {header, "The driver file holds no driver records."},
        {"Time\rdays\r1" + day.substr(0, day.size() - 2) + "\r", "The driver file holds no driver records."},
        {header + "1" + day + "3 380 26\r\n", "The driver record that starts at line 4 ends with the file"},
        {header + "1" + day + "3 380 26\r\n4" + day, "The driver record that starts at line 4 holds fewer"},
        {header + "1" + day + "11" + day + "10" + day,
         "the record at time 10 comes after the one at time 11, at line 4\nFile \"" + (mFolder / "bad.drr").string()
             + "\", line 5: \"10" + day.substr(0, day.size() - 2) + "\""},
        {header + "1" + day + "2" + day + "2 381" + day.substr(4),
         "Two driver records give time 2 different values: this one and the one at line 4 (CO2 Atm 380 there, 381 "
         "here)\nFile \"" + (mFolder / "bad.drr").string() + "\", line 5: \"2 381" + day.substr(4, day.size() - 6) + "\""},
    };
    const std::string drivers = (mFolder / "bad.drr").string();
    for (const auto& [text, message] : cases) {
        // The temporary stream closes at the end of the statement, before the program starts.
        std::ofstream(drivers, std::ios::binary) << text;
        // Every record is read before the run: each fault is a refused input, with nothing written.
        EXPECT_EQ(run("--params " + testing::sourcePath("examples/forest.par") + " --drivers " + drivers
                      + " --output " + output + " --start 1 --stop 20 --quiet"),
                  2);
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
        EXPECT_NE(errors.find("File \"" + drivers + "\""), std::string::npos) << errors;
        EXPECT_TRUE(readText(output) == old);
    }
    // The same record given twice is harmless.
    std::ofstream(drivers, std::ios::binary) << header + "1" + day + "2" + day + "2" + day;
    // The records end at time 2 and the run goes on to 20, which is allowed: the last values are
    // held.
    EXPECT_EQ(run("--params " + testing::sourcePath("examples/forest.par") + " --drivers " + drivers + " --output "
                  + output + " --start 1 --stop 20 --quiet"),
              0)
        << errors;
}

// Inputs that are no text file of the model are refused at once with what they are: a named
// pipe would wait for ever, a device such as /dev/zero fill the memory, binary bytes garble
// the terminal.
TEST_F(CommandLineProgram, InputsThatAreNoTextFilesAreRefusedAtOnce)
{
    const std::string output = (mFolder / "run.out").string();
    const std::string fifo = (mFolder / "pipe.par").string();
    // Opening a named pipe for reading blocks until something opens it for writing, and nothing
    // here does. The program has to look at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string longLine = (mFolder / "long.par").string();
    // 2 << 20 is 2 MiB, twice the longest line allowed. The short first line lets the message
    // prove that the line number is counted.
    std::ofstream(longLine, std::ios::binary) << "line 1\n" << std::string(2 << 20, 'x');
    const std::string binary = (mFolder / "binary.par").string();
    std::ofstream(binary, std::ios::binary) << std::string("\xEF\xBB\xBFKestrin\x01\x02\xFF\tend\n", 17);
    const std::string example = testing::sourcePath("examples/forest.par");
    const std::pair<std::string, std::string> cases[] = {
        {files(output, fifo), fifo + ": the parameter file is a named pipe, not a file."},
        {files(output, mFolder.string()), ": the parameter file is a folder, not a file."},
        {files(output, "/dev/zero"), "/dev/zero: the parameter file is a device or other special file, not a file."},
        {files(output, longLine), "A line is longer than 1 MiB: this is not a text file of the model\nFile \""
                                      + longLine + "\", line 2"},
        {files(output, binary), "line 1: \"<byte-order mark>Kestrin\\x01\\x02\\xFF\\tend\""},
        {"--params " + example + " --drivers /dev/null --output " + output,
         "/dev/null: the driver file is a device or other special file, not a file."},
        {"--params " + example + " --drivers " + mFolder.string() + " --output " + output,
         ": the driver file is a folder, not a file."},
    };
    for (const auto& [arguments, message] : cases) {
        // Only a status other than 0 is asked for here; the message tells the cases apart.
        EXPECT_NE(run(arguments + " --start 1 --stop 10 --quiet"), 0) << arguments;
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(output));
}

// A disk that fills up (here a limit on the size of a file) ends the run with a message that
// says where it stopped and that the old output is still there, as it was.
TEST_F(CommandLineProgram, AFullDiskKeepsTheOldOutputAndSaysSo)
{
    const std::string output = (mFolder / "run.out").string();
    ASSERT_EQ(run(files(output) + " --start 1 --stop 10 --quiet"), 0) << errors;
    const std::string old = readText(output);
    // The prefix ignores XFSZ, and an ignored signal stays ignored through exec. Without the trap,
    // the signal would kill the program at the limit; with it, the write fails with the error File
    // too large, which the program can report.
    for (const char* append : {"", " --append"}) {
        // Blocks of 1024 bytes: room for some 170 lines.
        EXPECT_EQ(run("--quiet " + files(output) + " --start 1 --stop 3000" + append,
                      "trap '' XFSZ; ulimit -f 1000; exec "),
                  1);
        // The first character of append is 0 for the empty text, so the wording follows the mode:
        // appended lines are cut off again, while a replaced output was never touched.
        EXPECT_NE(errors.find(std::string("Cannot write file: File too large. The output file is ")
                              + (*append ? "cut back to what it held before the run." : "left as it was before the run.")),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("The run stopped at time "), std::string::npos) << errors;
        EXPECT_TRUE(readText(output) == old);
        // The drivers, the output and stderr.txt; an unfinished file left behind would be a
        // fourth.
        EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 3) << append;
    }
}

// Devices and pipes take the output as it comes: nothing is written beside them.
TEST_F(CommandLineProgram, AnOutputToADeviceOrAPipeIsWrittenAsItComes)
{
    EXPECT_EQ(run(files("/dev/null") + " --start 1 --stop 3 --quiet"), 0) << errors;
    const std::string piped = (mFolder / "piped.out").string();
    // The redirection added by run falls on cat, the last command of the pipe, and the status
    // would be that of cat too. So neither is checked, only the table that came through.
    run(files("/dev/stdout") + " --start 1 --stop 3 --quiet | cat > " + piped);
    startModel();
    EXPECT_EQ(readOutputTable(piped, outputColumnCount()).rowCount(), 4u);
}

// A run whose daily output would take terabytes is refused before it starts.
TEST_F(CommandLineProgram, AnOutputThatCannotFitIsRefusedBeforeTheRun)
{
    const std::string output = (mFolder / "run.out").string();
    // Holds only where the disk of the temporary folder has less free space than the size named in
    // the message.
    EXPECT_EQ(run(files(output) + " --start 1 --stop 1000000000 --quiet"), 2);
    EXPECT_NE(errors.find("The output would take about 5.9 TB, but only "), std::string::npos) << errors;
    EXPECT_NE(errors.find(" are free where it is written."), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(output));
}

// Two runs to the same name at the same time: the file is one run's output, whole.
TEST_F(CommandLineProgram, TwoRunsToTheSameNameLeaveOneCompleteResult)
{
    // The process ids differ, so each run writes its own unfinished file until it takes the final
    // name.
    const std::string output = (mFolder / "run.out").string();
    const pid_t shorter = start(files(output) + " --start 1 --stop 2000 --quiet");
    const pid_t longer = start(files(output) + " --start 1 --stop 3000 --quiet");
    EXPECT_EQ(exitStatus(shorter), 0);
    EXPECT_EQ(exitStatus(longer), 0);
    startModel();
    const OutputTable table = readOutputTable(output, outputColumnCount());
    const double lastTime = table.value(table.rowCount() - 1, 0);
    // Either run may be the last to take the name, so both end times are accepted. The row count
    // and the size then show that the lines come from one run and are not mixed.
    EXPECT_TRUE(lastTime == 2000 || lastTime == 3000) << lastTime;
    EXPECT_EQ(table.rowCount(), static_cast<std::size_t>(lastTime) + 1);
    EXPECT_EQ(fs::file_size(output), (table.rowCount() + 2) * (26 * outputColumnCount() + 2));
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 2); // drivers and output
}

TEST_F(CommandLineProgram, ARunErrorExitsWithOneAndKeepsTheLinesWritten)
{
    // From day 5 on there is no CO2, so the equations divide by zero.
    std::ofstream file(mDrivers, std::ios::binary);
    file << "Time\r\ndays\r\n";
    for (int day = 1; day <= 40; ++day)
        file << day << (day < 5 ? " 380" : " 0") << " 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    // Closed by hand because the stream is still in scope during the run; buffered records would
    // otherwise be missing from the file.
    file.close();
    const std::string output = (mFolder / "failed.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 40 --quiet"), 1);
    EXPECT_NE(errors.find("Floating point division by zero in the equation of deltaPs (Photosyn: isotopic sig)\n"
                          "The run stopped at time 5 (days).\n"),
              std::string::npos)
        << errors;
    startModel();
    const OutputTable table = readOutputTable(output, outputColumnCount());
    // Without any rows, rowCount() - 1 would wrap around to a huge index.
    ASSERT_GT(table.rowCount(), 1u);
    // The evaluation at time 5 fails before its line is written, so 4 is the last time in the
    // table.
    EXPECT_EQ(table.value(table.rowCount() - 1, 0), 4);
}

TEST_F(CommandLineProgram, HelpAndVersion)
{
    // Called directly because run leaves standard output alone, and the help would fill the test
    // log. A raw status of 0 means a normal exit with code 0.
    EXPECT_EQ(std::system((std::string(OSTREL_CLI) + " --help > /dev/null").c_str()), 0);
    EXPECT_EQ(run("--version"), 0);
}

// Each line of the exit-status table of --help stands in the README too.
TEST(CommandLineHelp, TheReadmeHoldsTheExitStatusTableOfTheHelp)
{
    std::ifstream readme(testing::sourcePath("README.md"));
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    const std::string usage = usageText();
    const std::size_t table = usage.find("Exit status:\n");
    ASSERT_NE(table, std::string::npos);
    // Takes everything from the heading to the end of the help, so the table has to stay its last
    // part.
    std::istringstream rows(usage.substr(table));
    int count = 0;
    for (std::string row; std::getline(rows, row); ++count)
        EXPECT_NE(text.find("\n    " + row + "\n"), std::string::npos) << row;
    // The heading and five rows. Without the count, a table cut short in the help would still
    // pass.
    EXPECT_EQ(count, 6);
}

// The last check stops a run through timeout, whose --preserve-status passes on the program's own
// 130 instead of the 124 that timeout gives by itself. There --end-of-run-only avoids ten thousand
// years of daily lines.
TEST_F(CommandLineProgram, ExitStatusesFollowTheHelp)
{
    const std::string output = (mFolder / "status.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 3 --quiet"), 0) << errors;

    // Refused: nothing is written.
    fs::create_directory(mFolder / "folder.drr");
    // The last two cases name the output of the run above, which already exists. Only the case
    // with the driver folder names refused.out, so the check after the loop rests on that one.
    const std::pair<std::string, std::string> refusals[] = {
        {files((mFolder / "nofolder" / "x.out").string()) + " --start 1 --stop 3",
         "the output file's folder, " + (mFolder / "nofolder").string() + ", does not exist."},
        {"--params " + testing::sourcePath("examples/forest.par") + " --drivers " + (mFolder / "folder.drr").string()
             + " --output " + (mFolder / "refused.out").string() + " --start 1 --stop 3",
         "folder.drr: the driver file is a folder, not a file."},
        {files(output, mFolder.string()) + " --start 1 --stop 3", ": the parameter file is a folder, not a file."},
        {files(output) + " --start 1 --stop 1e300", "is out of range"},
    };
    for (const auto& [arguments, message] : refusals) {
        EXPECT_EQ(run(arguments), 2) << arguments;
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(mFolder / "refused.out"));

    // Interrupted: a run of ten thousand years, which no machine ends in half a second, stopped
    // with Ctrl-C.
    EXPECT_EQ(run(files(output) + " --start 1 --stop 3650000 --end-of-run-only --quiet",
                  "timeout --preserve-status -s INT 0.5 "),
              130)
        << errors;
}

} // namespace
} // namespace kestrin
