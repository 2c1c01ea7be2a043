// SPDX-License-Identifier: GPL-3.0-or-later
// The run controller: which lines a run writes and how it labels them, the special-run
// options, cancel and failures, with the lines written on their own thread.
#include "engine/RunController.h"
#include "engine/RunFailureReport.h"
#include "files/DriverFile.h"
#include "files/FileError.h"
#include "files/OutputTable.h"
#include "model/ModelSymbols.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Output columns: the time, the drivers, the states, the processes.
constexpr std::size_t kCaColumn = driver::Ca;
constexpr std::size_t stateColumn(int state) { return 18 + static_cast<std::size_t>(state); }

// Stops the run after a given number of steps, as a user's Cancel does.
class CancelAfter final : public RunFeedback {
public:
    explicit CancelAfter(int steps) : mStepsLeft(steps) {}
    void progress(int percent) override { percents.push_back(percent); }
    void yield() override
    {
        if (--mStepsLeft == 0)
            CancelRequested = true;
    }
    bool cancelRequested() override { return CancelRequested; }
    std::vector<int> percents;

private:
    int mStepsLeft;
};

class RunControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::loadForestSite();
        mFolder = fs::temp_directory_path() / ("run-controller-" + std::to_string(::getpid()) + "-"
                                               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mFolder);
        writeDrivers(40, [](int) { return 380.0; });
        OutputFileName = (mFolder / "run.out").string();
        StartTime = 1;
        StopTime = 3;
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // A driver file of summer days 1..days whose CO2 is co2(day), so lookups show in the output.
    template <class Co2>
    void writeDrivers(int days, Co2 co2)
    {
        DriverFileName = (mFolder / "summer.drr").string();
        std::ofstream file(DriverFileName, std::ios::binary);
        file << "Time\r\ndays\r\n";
        for (int day = 1; day <= days; ++day)
            file << day << ' ' << co2(day) << " 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    }

    RunSummary run()
    {
        SilentRunFeedback feedback;
        return mController.run(feedback);
    }

    OutputTable output() const { return readOutputTable(OutputFileName, outputColumnCount()); }

    std::vector<double> labels() const
    {
        const OutputTable table = output();
        std::vector<double> times;
        for (std::size_t row = 0; row < table.rowCount(); ++row)
            times.push_back(table.value(row, 0));
        return times;
    }

    fs::path mFolder;
    RunController mController;
};

struct LabelCase {
    const char* what;
    double start, stop, timeStep, outputStep, offset;
    bool endOfRunOnly;
    std::vector<double> expected;
};

TEST_F(RunControllerTest, LineLabels)
{
    const LabelCase cases[] = {
        {"daily", 1, 3, 1, 1, 0, false, {0, 1, 2, 3}},
        {"late start", 10, 12, 1, 1, 0, false, {0, 10, 11, 12}},
        {"offset", 1, 9, 1, 2, 5, false, {5, 7, 9}},
        {"every other day", 1, 6, 1, 2, 0, false, {0, 2, 4, 6}},
        {"end of run only", 1, 5, 1, 1, 0, true, {5}},
        {"end of run only, quarter steps", 1, 3, 0.25, 1, 0, true, {3, 3.25, 3.5, 3.75}},
        {"quarter steps, daily output", 1, 3, 0.25, 1, 0, false, {0, 1, 2, 3}},
        {"quarter steps, quarter output", 1, 2, 0.25, 0.25, 0, false, {0, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75}},
    };
    for (const LabelCase& c : cases) {
        testing::loadForestSite();
        StartTime = c.start;
        StopTime = c.stop;
        CurrentOptions.IntegratorTimeStep = c.timeStep;
        CurrentOptions.DiscreteTimeStep = 1;
        CurrentOptions.OutputTimeStep = c.outputStep;
        CurrentOptions.OutputOffset = c.offset;
        CurrentOptions.OutputEndOfRunOnly = c.endOfRunOnly;
        const RunSummary summary = run();
        EXPECT_EQ(labels(), c.expected) << c.what;
        EXPECT_EQ(summary.outputLines, static_cast<int>(c.expected.size())) << c.what;
        EXPECT_EQ(CurrentTime, c.stop + 1) << c.what;
        EXPECT_EQ(CurrentOptions.StepCounter, 1) << c.what;
        EXPECT_EQ(CurrentOptions.OutputCounter, 0) << c.what;
        EXPECT_TRUE(OutputReady);
    }
}

TEST_F(RunControllerTest, FirstLineHoldsTheStartAndTheLastTheEndOfTheLastStep)
{
    const double cfAtStart = StateArray[state::Cf].value;
    run();
    const OutputTable table = output();
    EXPECT_DOUBLE_EQ(table.value(0, stateColumn(state::Cf)), cfAtStart);
    // Each day's discrete step moves the calendar: the line of day 3 holds the end of day 3.
    EXPECT_EQ(table.value(3, stateColumn(state::Jday)), 203);
    EXPECT_EQ(StateArray[state::Jday].value, 203);
}

TEST_F(RunControllerTest, AppendingAddsLinesWithoutHeaderOrInitialLine)
{
    run();
    CurrentOptions.AppendOutput = true;
    StartTime = 4;
    StopTime = 5;
    run();
    EXPECT_EQ(labels(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    std::ifstream file(OutputFileName);
    std::string line;
    int headers = 0;
    while (std::getline(file, line))
        headers += line.find("Time") != std::string::npos;
    EXPECT_EQ(headers, 1);
}

TEST_F(RunControllerTest, RepeatedDriversWrapAtTheEndOfThePeriod)
{
    writeDrivers(5, [](int day) { return 100.0 + day; });
    StopTime = 12;
    CurrentOptions.RepeatDrivers = true;
    CurrentOptions.RepeatDriverTime = 5;
    CurrentOptions.NormalRun = false;
    run();
    const OutputTable table = output();
    std::vector<double> co2;
    for (std::size_t row = 1; row < table.rowCount(); ++row)
        co2.push_back(table.value(row, kCaColumn));
    EXPECT_EQ(co2, (std::vector<double>{101, 102, 103, 104, 105, 101, 102, 103, 104, 105, 101, 102}));
}

TEST_F(RunControllerTest, FlaggedStatesAreResetAfterTheOutputOfEachPeriod)
{
    StateArray[state::Jday].value = 0;
    StateArray[state::Jday].reset = true;
    StopTime = 8;
    CurrentOptions.ResetStates = true;
    CurrentOptions.ResetStateTime = 3;
    CurrentOptions.NormalRun = false;
    run();
    const OutputTable table = output();
    std::vector<double> jday;
    for (std::size_t row = 1; row < table.rowCount(); ++row)
        jday.push_back(table.value(row, stateColumn(state::Jday)));
    EXPECT_EQ(jday, (std::vector<double>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(mController.initialStates()[state::Jday].value, 0);
}

// Holds every state but `moving` (0: none) and tests for steady state (1 %) every 10 days of a
// run to day 50.
void holdStatesAndTestSteadyState(int moving = 0)
{
    for (int i = 1; i <= ModelDef.numstate; ++i)
        StateArray[i].holdconstant = i != moving;
    CurrentOptions.HoldStatesConstant = true;
    CurrentOptions.RunToSteadyState = true;
    CurrentOptions.SteadyStateCriterion = 0.01;
    CurrentOptions.SteadyStateTime = 10;
    CurrentOptions.NormalRun = false;
    StopTime = 50;
}

TEST_F(RunControllerTest, SteadyStateStopsTheRun)
{
    // With every state held, nothing changes: steady at the first check, one period in.
    holdStatesAndTestSteadyState();
    EXPECT_TRUE(run().steadyStateReached);
    EXPECT_EQ(labels().back(), 10);
    EXPECT_EQ(CurrentTime, 11);

    // With output at the end only, the run goes on one step to write its line, and the
    // stop time moves with it.
    testing::loadForestSite();
    holdStatesAndTestSteadyState();
    CurrentOptions.OutputEndOfRunOnly = true;
    run();
    EXPECT_EQ(labels(), (std::vector<double>{11}));
    EXPECT_EQ(StopTime, 11);
}

// A state at or below 0 has no relative change: the calendar day, counting up from -10 to 0 at
// the check, must not keep the run going however far it moved.
TEST_F(RunControllerTest, StatesAtOrBelowZeroDoNotCountAgainstSteadyState)
{
    holdStatesAndTestSteadyState(state::Jday);
    StateArray[state::Jday].value = -10;
    EXPECT_TRUE(run().steadyStateReached);
    EXPECT_EQ(StateArray[state::Jday].value, 0);
    EXPECT_EQ(CurrentTime, 11);
}

TEST_F(RunControllerTest, TheFirstSteadyStateCheckComesAPeriodAfterTheStart)
{
    // Starting on a multiple of the period, the check in the first step would compare states
    // one step apart.
    holdStatesAndTestSteadyState();
    StartTime = 10;
    EXPECT_TRUE(run().steadyStateReached);
    EXPECT_EQ(labels().back(), 20);
}

TEST_F(RunControllerTest, GrowingStatesAreNotSteady)
{
    CurrentOptions.RunToSteadyState = true;
    CurrentOptions.SteadyStateCriterion = 1e-12;
    CurrentOptions.SteadyStateTime = 2;
    StopTime = 6;
    EXPECT_FALSE(run().steadyStateReached);
    EXPECT_EQ(labels().back(), 6);
}

TEST_F(RunControllerTest, CancelEndsAtTheEndOfTheStepAndLeavesAReadableFile)
{
    StopTime = 30;
    CancelAfter feedback(4);
    const RunSummary summary = mController.run(feedback);
    EXPECT_TRUE(summary.cancelled);
    EXPECT_FALSE(CancelRequested);
    EXPECT_EQ(labels(), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(feedback.percents, (std::vector<int>{0, 3, 6, 10}));
    EXPECT_EQ(CurrentOptions.StepCounter, 1);
}

TEST_F(RunControllerTest, AZeroPeriodEndsTheRunWithADivisionByZero)
{
    CurrentOptions.ResetStates = true;
    CurrentOptions.ResetStateTime = 0;
    EXPECT_THROW(run(), EDivisionByZero);
    EXPECT_EQ(labels(), (std::vector<double>{0, 1})); // the first step's line was written
    EXPECT_TRUE(OutputReady);
}

TEST_F(RunControllerTest, FailuresCloseTheFilesAndResetTheCounters)
{
    OutputFileName = mFolder.string(); // a folder cannot be written as a file
    OutputReady = false;
    EXPECT_ANY_THROW(run());
    EXPECT_TRUE(OutputReady);
    EXPECT_EQ(CurrentOptions.StepCounter, 1);
    EXPECT_EQ(mController.stoppedAt(), 1); // before its first step

    // A model fault in the middle of a run keeps the lines written before it.
    OutputFileName = (mFolder / "run.out").string();
    writeDrivers(2, [](int) { return 380.0; });
    std::ofstream(DriverFileName, std::ios::app) << "3 0 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    StopTime = 5;
    EXPECT_ANY_THROW(run()); // no CO2: the equations divide by zero until the step is too small
    EXPECT_EQ(labels(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(CurrentOptions.StepCounter, 1);
    EXPECT_EQ(mController.stoppedAt(), 3); // in the step that looked up the missing CO2
    EXPECT_EQ(runFailureReport("Floating point division by zero", mController.stoppedAt()),
              "Floating point division by zero\nThe run stopped at time 3 (days).");

    // The next run starts afresh.
    testing::loadForestSite();
    writeDrivers(40, [](int) { return 380.0; });
    StopTime = 3;
    run();
    EXPECT_EQ(labels(), (std::vector<double>{0, 1, 2, 3}));
}

// The lines of a run go to the disk on a thread of their own, well behind the run: whatever
// ends the run, every line it wrote is in the file, whole and in order.
TEST_F(RunControllerTest, EveryLineWrittenBeforeACancelOrAFailureIsInTheFile)
{
    const auto expectDays = [this](int last) {
        std::vector<double> days;
        for (int day = 0; day <= last; ++day)
            days.push_back(day);
        EXPECT_EQ(labels(), days);
    };
    writeDrivers(400, [](int) { return 380.0; });
    StopTime = 400;
    CancelAfter feedback(300);
    EXPECT_TRUE(mController.run(feedback).cancelled);
    expectDays(300);

    testing::loadForestSite();
    writeDrivers(250, [](int) { return 380.0; });
    std::ofstream(DriverFileName, std::ios::app) << "251 0 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
    EXPECT_ANY_THROW(run()); // no CO2 from day 251 on
    expectDays(250);
}

// A disk that fills up ends the run with the writer's error, as any other failure.
TEST_F(RunControllerTest, AFailedWriteEndsTheRun)
{
    OutputFileName = "/dev/full";
    if (!fs::exists(OutputFileName))
        GTEST_SKIP() << "no " << OutputFileName;
    writeDrivers(400, [](int) { return 380.0; });
    StopTime = 400;
    OutputReady = false;
    try {
        run();
        ADD_FAILURE() << "completed";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.fileName(), OutputFileName);
    }
    EXPECT_TRUE(OutputReady);
    EXPECT_EQ(CurrentOptions.StepCounter, 1);
    EXPECT_LT(CurrentTime, 400); // the run stopped soon after the write failed
}

} // namespace
} // namespace kestrin
