// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the adaptive integrator on problems whose solutions are known.
#include "engine/integrator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kestrin {
namespace {

using Rhs = std::function<void(const StateVector& y, double x, StateVector& dydx)>;

// Drives ODEIntegrator over whole intervals and RKQualityControl over single steps, on small
// systems whose results can be worked out by hand. TestSystem stands in for the model: it hands
// the derivatives to a function and records the driver times it receives, which the tests compare
// with the step counts. States are numbered from 1, as in the model. The driver time, 7.5, lies
// outside the intervals integrated here, so a mix-up with the integration time would show.
constexpr double kDriverTime = 7.5;
constexpr double kEps = 1e-8;

// A test problem: derivatives from a function; the driver times it is given are recorded.
class TestSystem {
public:
    explicit TestSystem(Rhs rhs) : mRhs(std::move(rhs)) {}

    void lookUpDrivers(double driverTime) { mLookUpTimes.push_back(driverTime); }
    void derivs(const StateVector& y, double x, double driverTime, StateVector& dydx)
    {
        // A set keeps distinct times, so a single element proves that the driver time stayed the
        // same over all evaluations.
        mDerivsDriverTimes.insert(driverTime);
        mRhs(y, x, dydx);
    }
    // Index 0 is unused and has an empty name; an index above 3 throws.
    std::string stateName(int i) const { return std::array<std::string, 4>{"", "alpha", "beta", "gamma"}.at(i); }

    const std::vector<double>& lookUpTimes() const { return mLookUpTimes; }
    const std::set<double>& derivsDriverTimes() const { return mDerivsDriverTimes; }

private:
    Rhs mRhs;
    std::vector<double> mLookUpTimes;
    std::set<double> mDerivsDriverTimes;
};

// Fills from index 1 and leaves index 0 and the rest at zero: states({1, 5}) gives y[1] = 1 and
// y[2] = 5.
StateVector states(std::initializer_list<double> values)
{
    StateVector y{};
    int i = 1;
    for (double v : values)
        y[i++] = v;
    return y;
}

void decay(const StateVector& y, double, StateVector& dydx)
{
    dydx[1] = -y[1];
}

struct DecayCase {
    const char* name;
    double X1;
    double X2;
    double start;
    double expected;
};

TEST(ODEIntegrator, DecayMatchesTheExponentialForwardAndBackward)
{
    // The decay does not depend on time, so starting at 5 gives the same factor as starting at 0.
    // The backward case undoes the forward one, from exp(-1) at time 1 to 1 at time 0.
    const DecayCase cases[] = {
        {"forward", 0.0, 1.0, 1.0, std::exp(-1.0)},
        {"forward from a later time", 5.0, 6.0, 1.0, std::exp(-1.0)},
        {"backward", 1.0, 0.0, std::exp(-1.0), 1.0},
    };
    for (const DecayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSystem system(decay);
        StateVector Y = states({c.start});
        // The first step is positive in the backward case too: the integrator has to take the
        // direction from the interval, and returns a negative H.
        double H = 1.0;
        // The counts start at -1, so a count that is never set fails the checks below.
        int NOk = -1;
        int NBad = -1;
        IntegratorStatistics statistics;
        ODEIntegrator(system, Y, 1, H, c.X1, c.X2, kDriverTime, kEps, 1e-6, NOk, NBad, statistics);

        EXPECT_NEAR(Y[1], c.expected, 1e-7 * c.expected);
        EXPECT_GE(NOk, 1);
        EXPECT_EQ(NOk + NBad, statistics.steps);
        const double direction = c.X2 > c.X1 ? 1.0 : -1.0;
        EXPECT_GT(H * direction, 0.0);
        EXPECT_GT(statistics.lastStep * direction, 0.0);
        // One driver lookup per step, and the drivers' time never moves within the interval.
        EXPECT_EQ(static_cast<std::int64_t>(system.lookUpTimes().size()), statistics.steps);
        EXPECT_EQ(std::set<double>(system.lookUpTimes().begin(), system.lookUpTimes().end()),
                  std::set<double>{kDriverTime});
        EXPECT_EQ(system.derivsDriverTimes(), std::set<double>{kDriverTime});
        // Each step evaluates once before its trials, and each trial ten times.
        EXPECT_EQ(statistics.derivativeEvaluations, 11 * statistics.steps + 10 * statistics.rejectedTrials);
    }
}

TEST(ODEIntegrator, ConstantDerivativeIsExactInOneStepAndGrowsTheStepFourfold)
{
    TestSystem system([](const StateVector&, double, StateVector& dydx) {
        dydx[1] = 3.0;
        dydx[2] = -2.0;
    });
    StateVector Y = states({1.0, 5.0});
    double H = 1.0;
    int NOk = 0;
    int NBad = 0;
    IntegratorStatistics statistics;
    ODEIntegrator(system, Y, 2, H, 0.0, 1.0, kDriverTime, kEps, 1e-6, NOk, NBad, statistics);

    EXPECT_DOUBLE_EQ(Y[1], 4.0);
    EXPECT_DOUBLE_EQ(Y[2], 3.0);
    EXPECT_EQ(NOk, 1);
    EXPECT_EQ(NBad, 0);
    // Both step-doubling results agree when the derivative is constant, so the error is zero and
    // the recommended step grows by its limit, 4.
    EXPECT_EQ(H, 4.0);
    EXPECT_EQ(statistics.steps, 1);
    EXPECT_EQ(statistics.derivativeEvaluations, 11);
    EXPECT_EQ(statistics.lastStep, 1.0);
}

TEST(ODEIntegrator, IntervalEndsWhenTheTimeIsWithinOneHundredMillionthOfItsEnd)
{
    // The first steps leave 5e-9 and 2e-8 of an interval of length 1. The first remainder is below
    // 1e-8 and counts as the end; the second needs another step.
    const struct {
        double firstStep;
        std::int64_t expectedSteps;
    } cases[] = {{1.0 - 5e-9, 1}, {1.0 - 2e-8, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstStep);
        TestSystem system([](const StateVector&, double, StateVector& dydx) { dydx[1] = 1.0; });
        StateVector Y = states({0.0});
        double H = c.firstStep;
        int NOk = 0;
        int NBad = 0;
        IntegratorStatistics statistics;
        // The minimum step is 1e-12 because the closing step is about 2e-8, and even four times
        // that is below the 1e-6 used in other tests.
        ODEIntegrator(system, Y, 1, H, 0.0, 1.0, kDriverTime, kEps, 1e-12, NOk, NBad, statistics);
        EXPECT_EQ(statistics.steps, c.expectedSteps);
    }
}

TEST(ODEIntegrator, AddsToTheStatisticsOfEarlierCalls)
{
    TestSystem system(decay);
    StateVector Y = states({1.0});
    double H = 1.0;
    int NOk = 0;
    int NBad = 0;
    IntegratorStatistics statistics;
    ODEIntegrator(system, Y, 1, H, 0.0, 1.0, kDriverTime, kEps, 1e-6, NOk, NBad, statistics);
    // NOk and NBad hold the counts of the latest call alone, while the statistics add up, so the
    // earlier totals are copied for the comparison.
    const IntegratorStatistics first = statistics;
    ODEIntegrator(system, Y, 1, H, 1.0, 2.0, kDriverTime, kEps, 1e-6, NOk, NBad, statistics);

    EXPECT_EQ(statistics.steps, first.steps + NOk + NBad);
    EXPECT_GT(statistics.derivativeEvaluations, first.derivativeEvaluations);
    EXPECT_NEAR(Y[1], std::exp(-2.0), 1e-7 * std::exp(-2.0));
}

// A pool that decays quickly; the equations divide by it, so a trial step that overshoots
// it to zero or below cannot be evaluated.
void fastDecayDividingByThePool(const StateVector& y, double, StateVector& dydx)
{
    if (y[1] <= 0.0)
        throw EDivisionByZero();
    dydx[1] = -10.0 * y[1];
}

TEST(RKQualityControl, DivisionByZeroHalvesTheStepUntilTheTrialSucceeds)
{
    TestSystem system(fastDecayDividingByThePool);
    StateVector Y = states({1.0});
    // The caller supplies the slope at the start, here -10 * 1.
    const StateVector DyDx = states({-10.0});
    const StateVector YScal = states({1e30}); // accept any error: only the division decides
    double X = 0.0;
    double HDid = 0.0;
    double HNext = 0.0;
    int IMax = 1;
    // With a step of 0.25 the midpoint reached along the starting slope is 1 - 10 * 0.125 = -0.25,
    // which cannot be evaluated. With 0.125 it is 0.375.
    const int rejected = RKQualityControl(system, Y, DyDx, 1, X, kDriverTime, 1.0, 1.0, YScal, HDid, HNext, IMax);

    // 1, 0.5 and 0.25 overshoot; 0.125 does not.
    EXPECT_EQ(rejected, 3);
    EXPECT_EQ(HDid, 0.125);
    EXPECT_EQ(X, 0.125);
    EXPECT_NEAR(Y[1], std::exp(-1.25), 1e-3);
}

TEST(ODEIntegrator, DivisionByZeroOnLargeStepsEndsInSuccess)
{
    TestSystem system(fastDecayDividingByThePool);
    StateVector Y = states({1.0});
    double H = 1.0;
    int NOk = 0;
    int NBad = 0;
    IntegratorStatistics statistics;
    ODEIntegrator(system, Y, 1, H, 0.0, 1.0, kDriverTime, kEps, 1e-6, NOk, NBad, statistics);

    EXPECT_NEAR(Y[1], std::exp(-10.0), 1e-6 * std::exp(-10.0));
    // NBad counts steps and rejectedTrials counts trials: the first step alone is rejected at 1,
    // 0.5 and 0.25, yet adds one to NBad.
    EXPECT_GE(NBad, 1);
    EXPECT_GE(statistics.rejectedTrials, 3);
}

// dy/dx = x^4 from 0 with a step of 6: every value in the step doubling is a binary fraction,
// so the error estimate (two half steps minus the whole step) is exactly 1559.25 - 1620.
class QuarticStep : public ::testing::Test {
protected:
    // Two steps of 3 give 0.5 * (0 + 4 * 1.5^4 + 81) = 50.625 and 0.5 * (81 + 4 * 4.5^4 + 1296) =
    // 1508.625. The whole step gives 4 * 81 + 1296 = 1620. The correction brings 1559.25 close to
    // the true 6^5 / 5 = 1555.2.
    static constexpr double kTwoHalves = 1559.25;
    static constexpr double kError = 60.75;
    static constexpr double kHTry = 6.0;

    // Two equal equations have equal errors, which shows the state that mIMax names in a tie.
    TestSystem mSystem{[](const StateVector&, double x, StateVector& dydx) {
        dydx[1] = x * x * x * x;
        dydx[2] = x * x * x * x;
    }};
    StateVector mY = states({0.0, 0.0});
    double mX = 0.0;
    double mHDid = 0.0;
    double mHNext = 0.0;
    int mIMax = 0;

    // The scaled error of a full step is 60.75 / (yScal * Eps), so a test picks it through these
    // two values. The starting slopes are zero because x^4 is zero at 0.
    int step(double yScal, double Eps)
    {
        const StateVector DyDx = states({0.0, 0.0});
        const StateVector YScal = states({yScal, yScal});
        return RKQualityControl(mSystem, mY, DyDx, 2, mX, kDriverTime, kHTry, Eps, YScal, mHDid, mHNext, mIMax);
    }
};

struct AcceptedCase {
    const char* name;
    double yScal;
    double Eps;
    double expectedHNext;
};

TEST_F(QuarticStep, AcceptedTrialRecommendsTheNextStepFromItsScaledError)
{
    const double atThreshold = 1.0 / 6e-4;
    // The threshold case needs a scaled error of exactly 6e-4; if the reciprocal did not return
    // it, the case would test one side of the limit instead.
    ASSERT_EQ(1.0 / atThreshold, 6e-4);
    // The power rule gives 5.4, about 6.2 and about 21.5 for the first three cases. At 6e-4 it
    // would give about 23.8, but from there down the step grows by the full factor, to 24. The
    // scale 2048 gives an error of about 4.9e-4.
    const AcceptedCase cases[] = {
        {"scaled error exactly 1", kError, 1.0, 0.9 * kHTry},
        {"scaled error 0.5", 2 * kError, 1.0, 0.9 * kHTry * std::pow(0.5, -0.2)},
        {"scaled error 1e-3, above the growth limit", kError, 1000.0, 0.9 * kHTry * std::pow(1e-3, -0.2)},
        {"scaled error exactly 6e-4", kError, atThreshold, 4.0 * kHTry},
        {"scaled error below 6e-4", kError * 2048, 1.0, 4.0 * kHTry},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // RKQualityControl moves the state and the time on, so each case has to start again from
        // 0.
        mY = states({0.0, 0.0});
        mX = 0.0;
        mIMax = 0;
        EXPECT_EQ(step(c.yScal, c.Eps), 0);
        EXPECT_EQ(mHDid, kHTry);
        EXPECT_EQ(mX, kHTry);
        EXPECT_DOUBLE_EQ(mHNext, c.expectedHNext);
        // The two-half-step result corrected by the truncated fraction of the error estimate.
        EXPECT_DOUBLE_EQ(mY[1], kTwoHalves - kError * 0.06666666);
        EXPECT_EQ(mIMax, 1); // the first of equal errors is named
    }
}

TEST_F(QuarticStep, RejectedTrialShrinksTheStepFromItsScaledError)
{
    // Both shrunken steps pass at their second trial (the error falls with the fifth power).
    for (double scaledError : {std::nextafter(1.0, 2.0), 2.0}) {
        // The smallest number above 1 is already rejected, while exactly 1 is accepted in the test
        // above.
        SCOPED_TRACE(scaledError);
        mY = states({0.0, 0.0});
        mX = 0.0;
        const double yScal = kError / scaledError;
        EXPECT_EQ(step(yScal, 1.0), 1);
        // For a scaled error of 2 the step shrinks to 5.4 * 2^-0.1, about 5.04, and the error
        // falls to about 2 * 0.84^5 = 0.83. The division is repeated here so that its rounding
        // matches the one in the step.
        EXPECT_DOUBLE_EQ(mHDid, 0.9 * kHTry * std::pow(kError / yScal, -0.1));
        EXPECT_EQ(mX, mHDid);
    }
}

// Runs ODEIntegrator on a problem that must fail, and checks that the caller's values survive.
struct FailureCase {
    const char* name;
    Rhs rhs;
    StateVector Y;
    int NVar;
    double X1;
    double X2;
    double HMin;
    std::function<bool(const std::exception&)> isExpectedType;
    std::string message;
};

// The cast also accepts types derived from E, and the copied test can be stored in a FailureCase
// without naming the type there.
template <class E>
std::function<bool(const std::exception&)> isA()
{
    return [](const std::exception& e) { return dynamic_cast<const E*>(&e) != nullptr; };
}

TEST(ODEIntegrator, FailureLeavesTheCallersValuesAsTheyWere)
{
    // An oscillation this fast forces tiny steps. Its case sets the minimum step to 0, so that the
    // limit on the number of steps is met first.
    const double omega = 1e4;
    const FailureCase cases[] = {
        {"fast oscillation needs too many steps",
         [omega](const StateVector& y, double, StateVector& dydx) {
             dydx[1] = omega * y[2];
             dydx[2] = -omega * y[1];
         },
         states({1.0, 0.0}), 2, 0.0, 1.0, 0.0, isA<ETooManySteps>(), "Too many steps in routine ODEIntegrator"},
        {"step recommendation below the minimum names the state with the largest error",
         [](const StateVector&, double x, StateVector& dydx) {
             // The first and third states never change and have no error, so the message has to
             // name beta.
             dydx[1] = 0.0;
             dydx[2] = 100.0 * std::cos(100.0 * x);
             dydx[3] = 0.0;
         },
         states({1.0, 0.0, 1.0}), 3, 0.0, 1.0, 0.01, isA<EIntStepTooSmall>(),
         "Step size too small in routine ODEIntegrator. Error caused by state variable, beta."},
        {"step too small to change the time, backwards", decay, states({1.0}), 1, 1e20, 1e20 - 1e5, 1e-6,
         isA<EIntStepTooSmall>(), "Step size too small in routine RKQualityControl"},
        {"invalid operation inside a trial is not absorbed",
         [](const StateVector& y, double x, StateVector& dydx) {
             // The evaluation at the start, x = 0, succeeds, so the exception comes from within a
             // trial. There a division by zero would halve the step; this one has to reach the
             // caller.
             if (x > 0.0)
                 throw EInvalidOperation();
             dydx[1] = -y[1];
         },
         states({1.0}), 1, 0.0, 1.0, 1e-6, isA<EInvalidOperation>(), "Invalid floating point operation"},
        {"division by zero before any trial is not absorbed",
         [](const StateVector&, double, StateVector&) { throw EDivisionByZero(); }, states({1.0}), 1, 0.0, 1.0,
         1e-6, isA<EDivisionByZero>(), "Floating point division by zero"},
        // The step overflows to infinity in both halves of the step doubling; their difference
        // is NaN, which the error test cannot see.
        {"overflow in the step arithmetic",
         [](const StateVector&, double, StateVector& dydx) { dydx[1] = 1e308; }, states({1e308}), 1, 0.0, 1.0,
         1e-6, isA<EInvalidOperation>(), "Invalid floating point operation"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSystem system(c.rhs);
        StateVector Y = c.Y;
        double H = 1.0;
        int NOk = -1;
        int NBad = -1;
        IntegratorStatistics statistics;
        try {
            ODEIntegrator(system, Y, c.NVar, H, c.X1, c.X2, kDriverTime, kEps, c.HMin, NOk, NBad, statistics);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_TRUE(c.isExpectedType(e)) << typeid(e).name() << ": " << e.what();
            EXPECT_EQ(e.what(), c.message);
        }
        // The state, the step and both counts change on success alone, so a caller can still use
        // them after an exception. The statistics are not part of this promise.
        EXPECT_EQ(Y, c.Y);
        EXPECT_EQ(H, 1.0);
        EXPECT_EQ(NOk, -1);
        EXPECT_EQ(NBad, -1);
    }
}

TEST(ODEIntegrator, TooManyStepsStopsAfterTenThousandAcceptedSteps)
{
    TestSystem system([](const StateVector& y, double, StateVector& dydx) {
        dydx[1] = 1e4 * y[2];
        dydx[2] = -1e4 * y[1];
    });
    StateVector Y = states({1.0, 0.0});
    double H = 1.0;
    int NOk = 0;
    int NBad = 0;
    IntegratorStatistics statistics;
    EXPECT_THROW(ODEIntegrator(system, Y, 2, H, 0.0, 1.0, kDriverTime, kEps, 0.0, NOk, NBad, statistics),
                 ETooManySteps);
    // The statistics keep the steps taken before the exception, which makes the limit visible
    // here.
    EXPECT_EQ(statistics.steps, 10000);
}

} // namespace
} // namespace kestrin
