// The command-line runner: its refusals, its exit codes and the files it leaves.
#include "files/OutputTable.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "engine/ModelStartUp.h"
#include "programs/CommandLine.h"
#include "tests/support/ForestSite.h"
#include "tests/support/RunOptionCases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    startModel();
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

}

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

    int run(const std::string& arguments, const std::string& prefix = "")
    {
        const std::string errorFile = (mFolder / "stderr.txt").string();
        const std::string command = prefix + std::string(OSTREL_CLI) + " " + arguments + " 2>" + errorFile;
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

    static std::string readText(const std::string& fileName)
    {
        std::ifstream in(fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path mFolder;
    std::string mDrivers;
    std::string errors;
};

TEST_F(CommandLineProgram, ARunWritesTheOutputFile)
{
    const std::string output = (mFolder / "run.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 10"), 0) << errors;
    startModel();
    const OutputTable table = readOutputTable(output, outputColumnCount());
    EXPECT_EQ(table.rowCount(), 11u);
    EXPECT_EQ(table.value(10, 0), 10);
    EXPECT_NE(errors.find("11 output lines written"), std::string::npos) << errors;
}

TEST_F(CommandLineProgram, RefusalsWriteNothing)
{
    const std::string output = (mFolder / "refused.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 10 --output-step 0.5"), 2);
    EXPECT_NE(errors.find("--output-step 0.5: the output time step is less than"), std::string::npos) << errors;
    EXPECT_EQ(run(files(output, (mFolder / "missing.par").string()) + " --start 1 --stop 10"), 2);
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
    fs::copy_file(testing::sourcePath("examples/forest.par"), params);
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
    EXPECT_NE(errors.find("Floating point division by zero in the equation of deltaPs (Photosyn: isotopic sig)\n"
                          "The run stopped at time 5 (days).\n"),
              std::string::npos)
        << errors;
    startModel();
    const OutputTable table = readOutputTable(output, outputColumnCount());
    ASSERT_GT(table.rowCount(), 1u);
    EXPECT_EQ(table.value(table.rowCount() - 1, 0), 4);
}

TEST_F(CommandLineProgram, HelpAndVersion)
{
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
    std::istringstream rows(usage.substr(table));
    int count = 0;
    for (std::string row; std::getline(rows, row); ++count)
        EXPECT_NE(text.find("\n    " + row + "\n"), std::string::npos) << row;
    EXPECT_EQ(count, 5);
}

TEST_F(CommandLineProgram, ExitStatusesFollowTheHelp)
{
    const std::string output = (mFolder / "status.out").string();
    EXPECT_EQ(run(files(output) + " --start 1 --stop 3 --quiet"), 0) << errors;

    // Refused: nothing is written.
    fs::create_directory(mFolder / "folder.drr");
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

    // Interrupted: a long run stopped at once with Ctrl-C.
    EXPECT_EQ(run(files(output) + " --start 1 --stop 36500 --quiet", "timeout --preserve-status -s INT 0.5 "), 130)
        << errors;
}

} // namespace
} // namespace kestrin
