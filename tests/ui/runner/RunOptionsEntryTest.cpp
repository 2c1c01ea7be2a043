// SPDX-License-Identifier: GPL-3.0-or-later
// What each entry of the options dialog stores and says, on the options record alone.
#include "ui/runner/RunOptionsEntry.h"

#include "model/ProgramSettings.h"

#include <gtest/gtest.h>

using namespace kestrin;

namespace {

// Checks the rules behind the options dialog without any window. Text goes into an entry method,
// which changes the shared options record and returns a message, or nullopt when there is nothing
// to say. The tests then read the record directly, or ask view() for the texts and marks a dialog
// would show. The run is fixed at days 1 to 100, a length of 99, which the expected corrections
// rest on.
class RunOptionsEntryTest : public ::testing::Test {
protected:
    // Starts from a special run, since a new options record stands for a normal one.
    void SetUp() override { mOptions.NormalRun = false; }
    TRunOptions mOptions;
    const TRunOptions mDefaults;
    // Has to stay below the two records, because members are built in the order of their
    // declaration and this one is given both. Its entries show up in mOptions.
    RunOptionsEntry mEntry{mOptions, mDefaults, 1, 100}; // a run from day 1 to day 100
};

} // namespace

TEST_F(RunOptionsEntryTest, PeriodsSwitchTheirOptionOnAndZeroLeavesItAlone)
{
    // Zero is accepted without a message, but it does not switch the option on.
    EXPECT_EQ(mEntry.enterResetPeriod("0"), std::nullopt);
    EXPECT_FALSE(mOptions.ResetStates);
    EXPECT_EQ(mEntry.enterResetPeriod("365"), std::nullopt);
    EXPECT_TRUE(mOptions.ResetStates);
    EXPECT_EQ(mOptions.ResetStateTime, 365);
    EXPECT_EQ(mEntry.enterSteadyStateCriterion("5"), std::nullopt);
    // The entry is a percentage and the record holds a fraction: 5 becomes 5 / 100 = 0.05.
    EXPECT_DOUBLE_EQ(mOptions.SteadyStateCriterion, 0.05);
    EXPECT_TRUE(mOptions.RunToSteadyState);
}

TEST_F(RunOptionsEntryTest, AnInvalidPeriodOrCriterionMakesTheRunANormalOne)
{
    struct Case {
        // Points to the entry method under test, so that one loop can run four methods with the
        // same signature.
        std::optional<std::string> (RunOptionsEntry::*enter)(const QString&);
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{&RunOptionsEntry::enterRepeatPeriod, "1.5", "Invalid driver repeat time. Run set to Normal run."},
                          Case{&RunOptionsEntry::enterResetPeriod, "-3", "Invalid state variable reset time. Run set to Normal run."},
                          Case{&RunOptionsEntry::enterSteadyStatePeriod, "x", "Invalid steady state time. Run set to Normal run."},
                          Case{&RunOptionsEntry::enterSteadyStateCriterion, "1,5", "Invalid steady state criteria. Run set to Normal run."}}) {
        // Set again for each case, because the case before has just turned the run into a normal
        // one.
        mOptions.NormalRun = false;
        EXPECT_EQ((mEntry.*c.enter)(c.text), std::optional<std::string>(c.message));
        EXPECT_TRUE(mOptions.NormalRun) << c.text;
    }
}

TEST_F(RunOptionsEntryTest, OutputIntervalIsCorrectedWithTheCheckMessage)
{
    // The interval may not be shorter than the time step of 1, so 0.5 is raised to 1.
    EXPECT_EQ(mEntry.enterOutputStep("0.5"),
              std::optional<std::string>("Invalid output time step. Output time step is less than integrator time "
                                         "step. Output time step increased to time step. "));
    EXPECT_EQ(mOptions.OutputTimeStep, 1.0);
    EXPECT_EQ(mEntry.enterOutputStep("500"),
              std::optional<std::string>("Invalid output time step. Output time step is greater than run length. "
                                         "Output time step decreased to run length. "));
    // Days 1 to 100 give a run length of 100 - 1 = 99, and 500 is cut down to that.
    EXPECT_EQ(mOptions.OutputTimeStep, 99.0);
    EXPECT_TRUE(mEntry.enterOutputStep("abc").has_value());
    EXPECT_EQ(mOptions.OutputTimeStep, 99.0); // no number: nothing stored
    EXPECT_EQ(mEntry.enterOutputStep("3"), std::nullopt);
    EXPECT_EQ(mOptions.OutputTimeStep, 3.0);
}

TEST_F(RunOptionsEntryTest, AnOffsetAfterTheStopTimeBecomesTheTimeStep)
{
    mOptions.IntegratorTimeStep = 1;
    EXPECT_EQ(mEntry.enterOutputOffset("5"), std::nullopt);
    EXPECT_EQ(mOptions.OutputOffset, 5.0);
    EXPECT_EQ(mEntry.enterOutputOffset("200"),
              std::optional<std::string>("Invalid output offset. Output offset is greater than simulation length. "
                                         "Output offset reset to simulation time step. "));
    // The refused 200 lies beyond day 100 and does not bring back the earlier 5: the offset
    // becomes the time step, 1.
    EXPECT_EQ(mOptions.OutputOffset, 1.0);
}

TEST_F(RunOptionsEntryTest, ViewShowsDefaultsForOptionsOffAndMarksWhatDiffers)
{
    mOptions.ResetStateTime = 365; // kept while the option is off
    RunOptionsView view = mEntry.view();
    // The stored 365 stays hidden while ResetStates is off. Once the option is on, the same number
    // appears below.
    EXPECT_EQ(view.resetPeriod, "0");
    EXPECT_FALSE(view.outputMark);
    EXPECT_FALSE(view.timeStepMark);

    mOptions.ResetStates = true;
    mOptions.SteadyStateCriterion = 0.05;
    mOptions.RunToSteadyState = true;
    mOptions.AppendOutput = true;
    mOptions.DiscreteTimeStep = 2;
    // A view holds the texts as they were when it was made, so it is asked for again after the
    // changes.
    view = mEntry.view();
    EXPECT_EQ(view.resetPeriod, "365");
    // The stored fraction is turned back into a percentage, 0.05 x 100 = 5, but for a normal run
    // the same value is shown as 0.05.
    EXPECT_EQ(view.steadyStateCriterion, "5");
    EXPECT_TRUE(view.outputMark);
    EXPECT_TRUE(view.timeStepMark);

    mOptions.NormalRun = true; // a normal run's disabled boxes show what is stored
    EXPECT_EQ(mEntry.view().steadyStateCriterion, "0.05");
}
