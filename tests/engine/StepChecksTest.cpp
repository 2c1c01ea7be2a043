// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the checks of the output interval, the discrete step, the output offset and the
// integrator time step.
#include "engine/StepChecks.h"

#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>

namespace kestrin {
namespace {

// Sets the time step and the run's times for one test and puts the program's values back.
class StepChecks : public ::testing::Test {
protected:
    // The checks read the run from program-wide globals that outlive a test, so what setRun
    // changed must be undone here. GoogleTest calls TearDown even when an assertion in the test
    // body has failed.
    void TearDown() override
    {
        CurrentOptions = mSavedOptions;
        StartTime = mSavedStart;
        StopTime = mSavedStop;
    }
    // The checks take only the step or offset as an argument and find the time step, start and
    // stop in these globals, so this has to run before the check under test.
    void setRun(double integratorTimeStep, double start, double stop)
    {
        CurrentOptions.IntegratorTimeStep = integratorTimeStep;
        StartTime = start;
        StopTime = stop;
    }

private:
    // GoogleTest builds a new fixture for each test, and these initialisers run at that moment.
    // They therefore hold the values from before the body's first setRun.
    TRunOptions mSavedOptions = CurrentOptions;
    double mSavedStart = StartTime;
    double mSavedStop = StopTime;
};

// None has two uses: no exception at all, and an EStepError of a class that kindOf does not know.
// The catch block in the table test tells them apart.
enum class Kind { None, TooSmall, TooLarge, NotMultiple };

// The error must come in by reference to keep its dynamic type. A pointer dynamic_cast gives null
// on a mismatch, so the classes can be tried in turn without throwing.
Kind kindOf(const EStepError& e)
{
    if (dynamic_cast<const EStepTooSmall*>(&e))
        return Kind::TooSmall;
    if (dynamic_cast<const EStepTooLarge*>(&e))
        return Kind::TooLarge;
    if (dynamic_cast<const EStepNotMultiple*>(&e))
        return Kind::NotMultiple;
    return Kind::None;
}

struct StepCase {
    const char* name;
    // The step goes in by reference because a check corrects it in place and then throws to
    // explain the change.
    void (*check)(double&);
    double dt;
    double start;
    double stop;
    double step;
    // The step after the check, whether or not it threw; for an accepted step this equals the
    // input.
    double expectedStep;
    Kind expectedKind;
    const char* expectedMessage;
};

// The messages are compared whole, so the blank at the end and the differences between the output
// and discrete wording count.
const char* const kOutputTooSmall =
    "Output time step is less than integrator time step. Output time step increased to time step. ";
const char* const kOutputTooLarge =
    "Output time step is greater than run length. Output time step decreased to run length. ";
const char* const kOutputNotMultiple = "Output time step must be a multiple of integrator time step. Output "
                                       "time step changed to current integrator time_step. ";
const char* const kDiscreteTooSmall =
    "Discrete time step is less than integrator time step. Discrete time step increased to time step. ";
const char* const kDiscreteTooLarge =
    "Discrete time step is greater than run length. Discrete time step decreased to run length. ";
const char* const kDiscreteNotMultiple = "Discrete time step must be a multiple of integrator time step. "
                                         "Discrete time step changed to current integrator time step. ";

TEST_F(StepChecks, OutputAndDiscreteStepsAreCorrectedAndExplained)
{
    // The run length is stop minus start: 100 - 1 = 99, so 99 is accepted and 500 is cut to 99. A
    // step that is not a multiple falls back to the time step and is not rounded: 2.5 becomes 1.
    // In doubles 0.3 / 0.1 is slightly below 3, so the multiple test needs a tolerance. 150.5
    // breaks two rules, and the expected kind fixes which one is reported.
    const StepCase cases[] = {
        {"output 0.5 with step 1", CheckOutputStep, 1, 1, 100, 0.5, 1, Kind::TooSmall, kOutputTooSmall},
        {"output 1 after the step became 2", CheckOutputStep, 2, 1, 100, 1, 2, Kind::TooSmall, kOutputTooSmall},
        {"output 1.5 with step 1", CheckOutputStep, 1, 1, 100, 1.5, 1, Kind::NotMultiple, kOutputNotMultiple},
        {"output 2.5 with step 1", CheckOutputStep, 1, 1, 100, 2.5, 1, Kind::NotMultiple, kOutputNotMultiple},
        {"output 3 with step 1", CheckOutputStep, 1, 1, 100, 3, 3, Kind::None, ""},
        {"output 0.3 with step 0.1, inexact quotient", CheckOutputStep, 0.1, 1, 100, 0.3, 0.3, Kind::None, ""},
        {"output equal to the run length", CheckOutputStep, 1, 1, 100, 99, 99, Kind::None, ""},
        {"output 500 for a run from 1 to 100", CheckOutputStep, 1, 1, 100, 500, 99, Kind::TooLarge, kOutputTooLarge},
        {"too large is tested before not a multiple", CheckOutputStep, 1, 1, 100, 150.5, 99, Kind::TooLarge,
         kOutputTooLarge},
        {"discrete 0.5 with step 1", CheckDiscreteStep, 1, 1, 100, 0.5, 1, Kind::TooSmall, kDiscreteTooSmall},
        {"discrete 1.5 with step 1", CheckDiscreteStep, 1, 1, 100, 1.5, 1, Kind::NotMultiple, kDiscreteNotMultiple},
        {"discrete 1 with step 0.25", CheckDiscreteStep, 0.25, 1, 100, 1, 1, Kind::None, ""},
        {"discrete 500 for a run from 1 to 100", CheckDiscreteStep, 1, 1, 100, 500, 99, Kind::TooLarge,
         kDiscreteTooLarge},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        setRun(c.dt, c.start, c.stop);
        // Declared outside the try block so that the corrected value can still be read after the
        // throw.
        double step = c.step;
        Kind kind = Kind::None;
        std::string message;
        try {
            c.check(step);
        } catch (const EStepError& e) {
            kind = kindOf(e);
            message = e.what();
            // Without this, an unknown subclass would count as None and look like an accepted
            // step; typeid prints its real class.
            EXPECT_NE(kind, Kind::None) << typeid(e).name();
        }
        EXPECT_EQ(kind, c.expectedKind);
        EXPECT_EQ(message, c.expectedMessage);
        // Exact comparison works because the results are whole numbers or the input left
        // untouched.
        EXPECT_EQ(step, c.expectedStep);
    }
}

TEST_F(StepChecks, OutputOffsetMayNotLieAfterTheStopTime)
{
    setRun(1, 1, 100);
    // The limit is inclusive: an offset equal to the stop time of 100 passes, and 101 is the first
    // whole number refused.
    EXPECT_NO_THROW(CheckOutputOffset(100));
    EXPECT_NO_THROW(CheckOutputOffset(0));
    try {
        CheckOutputOffset(101);
        // ADD_FAILURE records the failure without throwing, so the handler below does not catch
        // it.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Output offset is greater than simulation length. ");
    }
}

TEST(IntegratorTimeStepCheck, RefusesStepsARunCouldNotUse)
{
    const double inf = std::numeric_limits<double>::infinity();
    // An empty message means the step is accepted. NaN compares false with everything, so a plain
    // test for step <= 0 would let it through; it has to be refused as not greater than 0. Minus
    // infinity gets that same message, so the sign is judged before finiteness, and only plus
    // infinity reaches the second message.
    const struct {
        double step;
        const char* expectedMessage;
    } cases[] = {
        {1.0, ""},
        {0.25, ""},
        {1e-3, ""},
        {0.0, "Integrator time step must be greater than 0. "},
        {-0.0, "Integrator time step must be greater than 0. "},
        {-1.0, "Integrator time step must be greater than 0. "},
        {std::nan(""), "Integrator time step must be greater than 0. "},
        {inf, "Integrator time step must be a finite number. "},
        {-inf, "Integrator time step must be greater than 0. "},
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            checkIntegratorTimeStep(c.step);
        } catch (const EStepError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.expectedMessage) << "step " << c.step;
    }
}

TEST(DiscreteStepMismatch, AnIntegratorStepMustDivideTheDiscreteStep)
{
    const struct {
        double dt;
        double discrete;
        const char* fitting; // the steps named, or empty when dt fits
    } cases[] = {
        {1, 1, ""},
        {0.1, 1, ""}, // ten steps of 0.1 make 1 only to within rounding
        {0.25, 1, ""},
        {0.3, 0.6, ""},
        {0.3, 1, "such as 0.25 or 0.5,"},
        {0.7, 1, "such as 0.5 or 1,"},
        {0.3, 7, "such as 0.28 or 0.35,"},
        {2, 1, "such as 1,"},
        {0.03, 1, "such as 0.025 or 0.04,"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> mismatch = discreteStepMismatch(c.dt, c.discrete);
        if (!*c.fitting) {
            EXPECT_FALSE(mismatch) << c.dt << " against " << c.discrete;
            EXPECT_NO_THROW(checkStepsFit(c.dt, c.discrete));
            continue;
        }
        ASSERT_TRUE(mismatch) << c.dt << " against " << c.discrete;
        EXPECT_NE(mismatch->find(c.fitting), std::string::npos) << *mismatch;
        EXPECT_THROW(checkStepsFit(c.dt, c.discrete), EStepNotMultiple);
    }
}

} // namespace
} // namespace kestrin
