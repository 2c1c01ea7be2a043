// The command-line runner: its refusals, its exit codes and the files it leaves.
#include "files/OutputTable.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/catalogue.h"
#include "programs/CommandLine.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> baseArguments()
{
    return {"--params", "p.par", "--drivers", "d.drr", "--output", "o.out", "--start", "1", "--stop", "100"};
}

void applyArguments(std::vector<std::string> extra)
{
    std::vector<std::string> arguments = baseArguments();
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    applyCommandLine(parseCommandLine(arguments));
}

struct Refusal {
    std::vector<std::string> extra;
    std::string message;
};

TEST(CommandLine, RefusesInvalidValuesWithTheChecksMessages)
{
    DefineModel();
    const Refusal cases[] = {
        {{"--output-step", "0.5"},
         "Invalid output time step. Output time step is less than integrator time step. Output time step increased to time step. "},
        {{"--output-step", "1.5"},
         "Invalid output time step. Output time step must be a multiple of integrator time step. Output time step changed to current integrator time_step. "},
        {{"--output-step", "500"},
         "Invalid output time step. Output time step is greater than run length. Output time step decreased to run length. "},
        {{"--time-step", "2", "--discrete-step", "1"},
         "Discrete time step is less than integrator time step. Discrete time step increased to time step. "},
        {{"--time-step", "0"}, "Integrator time step must be greater than 0. "},
        {{"--time-step", "-1"}, "Integrator time step must be greater than 0. "},
        {{"--output-offset", "200"}, "Invalid output offset. Output offset is greater than simulation length. "},
        {{"--output-offset", "1.5"}, "Invalid output offset. --output-offset: \"1.5\" is not a whole number."},
        {{"--repeat-drivers", "0"}, "Invalid driver repeat time. --repeat-drivers must be at least 1."},
        {{"--reset-states", "2.5"}, "Invalid state variable reset time. --reset-states: \"2.5\" is not a whole number."},
        {{"--steady-state", "1"}, "--steady-state and --steady-period go together."},
        {{"--steady-state", "1", "--steady-period", "0"}, "Invalid steady state time. --steady-period must be at least 1."},
        {{"--time-step", "1,5"}, "--time-step: \"1,5\" is not a number."},
        {{"--stop", "1"}, "The stop time must be greater than the start time."},
        {{"--frobnicate"}, "Unknown argument \"--frobnicate\"."},
        {{"--output"}, "--output needs a value."},
    };
    for (const Refusal& c : cases) {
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
    DefineModel();
    applyArguments({"--time-step", "0.25", "--output-step", "2", "--reset-states", "365", "--hold-states",
                    "--steady-state", "5", "--steady-period", "30", "--append"});
    EXPECT_EQ(CurrentOptions.IntegratorTimeStep, 0.25);
    EXPECT_EQ(CurrentOptions.DiscreteTimeStep, 1);
    EXPECT_EQ(CurrentOptions.OutputTimeStep, 2);
    EXPECT_FALSE(CurrentOptions.NormalRun);
    EXPECT_TRUE(CurrentOptions.ResetStates);
    EXPECT_EQ(CurrentOptions.ResetStateTime, 365);
    EXPECT_TRUE(CurrentOptions.HoldStatesConstant);
    EXPECT_DOUBLE_EQ(CurrentOptions.SteadyStateCriterion, 0.05);
    EXPECT_EQ(CurrentOptions.SteadyStateTime, 30);
    EXPECT_TRUE(CurrentOptions.AppendOutput);
    EXPECT_EQ(StartTime, 1);
    EXPECT_EQ(StopTime, 100);
    EXPECT_EQ(OutputFileName, "o.out");

    // Steps left to their defaults follow a coarser time step, as the options dialog corrects them.
    applyArguments({"--time-step", "2"});
    EXPECT_EQ(CurrentOptions.OutputTimeStep, 2);
    EXPECT_EQ(CurrentOptions.DiscreteTimeStep, 2);
    EXPECT_TRUE(CurrentOptions.NormalRun);
}

// Runs the program and returns its exit code; standard error goes to `errors`.
class CommandLineProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("cli-" + std::to_string(::getpid()) + "-"
                                               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mFolder);
        mDrivers = (mFolder / "summer.drr").string();
        std::ofstream file(mDrivers, std::ios::binary);
        file << "Time\r\ndays\r\n";
        for (int day = 1; day <= 30; ++day)
            file << day << " 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    }
    void TearDown() override { fs::remove_all(mFolder); }

    int run(const std::string& arguments)
    {
        const std::string errorFile = (mFolder / "stderr.txt").string();
        const std::string command = std::string(OSTREL_CLI) + " " + arguments + " 2>" + errorFile;
        const int status = std::system(command.c_str());
        std::ifstream in(errorFile);
        errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string files(const std::string& output, const std::string& params = "")
    {
        return "--params " + (params.empty() ? testing::sourcePath("examples/forest.par") : params) + " --drivers "
               + mDrivers + " --output " + output;
    }

    fs::path mFolder;
    std::string mDrivers;
    std::string errors;
};

TEST_F(CommandLineProgram, ARunWritesTheOutputFile)
{
    const std::string output = (mFolder / "run.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 10"), 0) << errors;
    DefineModel();
    const OutputTable table = readOutputTable(output, outputColumnCount());
    EXPECT_EQ(table.rowCount(), 11u);
    EXPECT_EQ(table.value(10, 0), 10);
    EXPECT_NE(errors.find("11 output lines written"), std::string::npos) << errors;
}

TEST_F(CommandLineProgram, SaysBeforeTheRunWhenTheDriversEndBeforeTheStopTime)
{
    const std::string output = (mFolder / "run.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 30 --quiet"), 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(run(files(output) + " --start 1 --stop 40 --quiet"), 0) << errors;
    EXPECT_EQ(errors, "The drivers end at time 30 (days): their last values are held from 30 to the stop time, 40.\n");
}

TEST_F(CommandLineProgram, RefusalsWriteNothing)
{
    const std::string output = (mFolder / "refused.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 10 --output-step 0.5"), 2);
    EXPECT_NE(errors.find("Invalid output time step."), std::string::npos) << errors;
    EXPECT_EQ(run(files(output, (mFolder / "missing.par").string()) + " --start 1 --stop 10"), 2);
    EXPECT_EQ(run("--params x --drivers " + (mFolder / "missing.drr").string() + " --output " + output
                  + " --start 1 --stop 10"),
              2);
    EXPECT_NE(errors.find("Cannot read driver file. File does not exist."), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(CommandLineProgram, ARunErrorExitsWithOneAndKeepsTheLinesWritten)
{
    // From day 5 on there is no CO2, so the equations divide by zero.
    std::ofstream file(mDrivers, std::ios::binary);
    file << "Time\r\ndays\r\n";
    for (int day = 1; day <= 40; ++day)
        file << day << (day < 5 ? " 380" : " 0") << " 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    file.close();
    const std::string output = (mFolder / "failed.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 40 --quiet"), 1);
    EXPECT_NE(errors.find("Floating point division by zero\nThe run stopped at time 5 (days).\n"), std::string::npos)
        << errors;
    DefineModel();
    const OutputTable table = readOutputTable(output, outputColumnCount());
    ASSERT_GT(table.rowCount(), 1u);
    EXPECT_EQ(table.value(table.rowCount() - 1, 0), 4);
}

TEST_F(CommandLineProgram, HelpAndVersion)
{
    EXPECT_EQ(std::system((std::string(OSTREL_CLI) + " --help > /dev/null").c_str()), 0);
    EXPECT_EQ(run("--version"), 0);
}

} // namespace
} // namespace kestrin
