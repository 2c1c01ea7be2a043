// SPDX-License-Identifier: GPL-3.0-or-later
// The adaptive Runge-Kutta integrator that advances the model's states over one run step.
//
// Roles: RK4Step takes one classical fourth-order step; RKQualityControl takes one step by
// step doubling, judges its error and answers with the step it managed and the next one to
// try; ODEIntegrator drives steps across an interval and lands exactly on its end.
// The integrator is written against a small "system" (see IntegrableSystem) so that it can be
// driven by the model (ModelSystem) or by any test problem without virtual calls.
#pragma once

#include "model/FloatingPointFaults.h"
#include "model/equations.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <string_view>

namespace kestrin {

// What the integrator needs of the system it advances.
//   lookUpDrivers(driverTime): called once at the start of every step; the drivers stay at
//       that time for the whole interval.
//   derivs(y, x, driverTime, dydx): the derivatives of the states y (entries 1..NVar) at the
//       model time x. A division by zero must be thrown as EDivisionByZero, which a trial
//       absorbs by halving its step; every other exception ends the call.
//   stateName(i): the name of state i, for the failure message.
template <class S>
concept IntegrableSystem =
    requires(S& system, const StateVector& y, double x, StateVector& dydx, int i) {
        system.lookUpDrivers(x);
        system.derivs(y, x, x, dydx);
        { system.stateName(i) } -> std::convertible_to<std::string_view>;
    };

// Counts kept by ODEIntegrator for tests and benchmarks. ODEIntegrator adds to them, so one
// record can follow a whole run. A failing call leaves the counts of the steps it completed
// and of every derivative evaluation; the rejected trials of the failing step are not added.
struct IntegratorStatistics {
    std::int64_t steps = 0;                 // accepted steps
    std::int64_t derivativeEvaluations = 0;
    std::int64_t rejectedTrials = 0;        // retried with a smaller step: error too large or a division by zero
    double lastStep = 0.0;                  // size of the last accepted step
};

// The method's constants. The odd exponents and the truncated correction factor are the
// method's own; changing them changes every result the model has produced.
namespace stepcontrol {
inline constexpr double kSafetyFactor = 0.9;
inline constexpr double kShrinkExponent = -0.1;
inline constexpr double kGrowExponent = -0.2;
inline constexpr double kGrowLimitThreshold = 6e-4; // scaled errors at or below it grow the step fourfold
inline constexpr double kGrowFactor = 4.0;
inline constexpr double kErrorCorrection = 0.06666666;
inline constexpr double kScaleFloor = 1e-30;
inline constexpr double kEndTolerance = 1e-8;
inline constexpr int kMaxSteps = 10000;
} // namespace stepcontrol

namespace detail {

[[noreturn]] void throwIntervalStepTooSmall(std::string_view stateName);
[[noreturn]] void throwTrialStepTooSmall();
[[noreturn]] void throwTooManySteps();

// Throws the floating-point fault for the first entry 1..NVar that is infinite or NaN.
void raiseIfAnyNotFinite(const StateVector& y, int NVar);

// Passes every call on to the system and counts the derivative evaluations.
template <IntegrableSystem System>
class CountingSystem {
public:
    CountingSystem(System& system, std::int64_t& evaluations) : mSystem(system), mEvaluations(evaluations) {}
    void lookUpDrivers(double driverTime) { mSystem.lookUpDrivers(driverTime); }
    void derivs(const StateVector& y, double x, double driverTime, StateVector& dydx)
    {
        ++mEvaluations;
        mSystem.derivs(y, x, driverTime, dydx);
    }
    decltype(auto) stateName(int i) const { return mSystem.stateName(i); }

private:
    System& mSystem;
    std::int64_t& mEvaluations;
};

} // namespace detail

// One classical Runge-Kutta step of size H from (Y, X), DyDx being the derivatives there.
// YOut must not be the same vector as Y or DyDx.
template <IntegrableSystem System>
void RK4Step(System& system, const StateVector& Y, const StateVector& DyDx, int NVar, double X,
             double H, double DriverTime, StateVector& YOut)
{
    const double HH = H / 2;
    const double H6 = H / 6;
    const double XH = X + HH;
    StateVector Yt{};
    StateVector DyT{};
    StateVector DyM{};
    for (int i = 1; i <= NVar; ++i)
        Yt[i] = Y[i] + HH * DyDx[i];
    system.derivs(Yt, XH, DriverTime, DyT);
    for (int i = 1; i <= NVar; ++i)
        Yt[i] = Y[i] + HH * DyT[i];
    system.derivs(Yt, XH, DriverTime, DyM);
    for (int i = 1; i <= NVar; ++i) {
        Yt[i] = Y[i] + H * DyM[i];
        DyM[i] = DyT[i] + DyM[i];
    }
    system.derivs(Yt, X + H, DriverTime, DyT);
    for (int i = 1; i <= NVar; ++i)
        YOut[i] = Y[i] + H6 * (DyDx[i] + DyT[i] + 2.0 * DyM[i]);
}

// One quality-controlled step from (Y, X), DyDx being the derivatives there: tries HTry and
// shrinks it until the scaled error (against YScal, relative to Eps) is at most 1. On return
// Y and X have advanced by HDid, HNext is the step to try next and IMax the state with the
// largest scaled error of the last trial. Returns the number of trials rejected on the way.
// Y and X are changed only on success.
template <IntegrableSystem System>
int RKQualityControl(System& system, StateVector& Y, const StateVector& DyDx, int NVar, double& X,
                     double DriverTime, double HTry, double Eps, const StateVector& YScal,
                     double& HDid, double& HNext, int& IMax)
{
    using namespace stepcontrol;
    const double XSav = X;
    double H = HTry;
    double ErrMax = 0.0;
    double XNew = XSav;
    int rejected = 0;
    StateVector YHalf{};
    StateVector DyMid{};
    StateVector YTwoHalves{};
    StateVector YErr{};
    for (;;) {
        try {
            const double HH = 0.5 * H;
            RK4Step(system, Y, DyDx, NVar, XSav, HH, DriverTime, YHalf);
            const double XMid = XSav + HH;
            system.derivs(YHalf, XMid, DriverTime, DyMid);
            RK4Step(system, YHalf, DyMid, NVar, XMid, HH, DriverTime, YTwoHalves);
            XNew = XSav + H;
            if (XNew == XSav)
                detail::throwTrialStepTooSmall();
            RK4Step(system, Y, DyDx, NVar, XSav, H, DriverTime, YErr);
            ErrMax = 0.0;
            for (int i = 1; i <= NVar; ++i) {
                YErr[i] = YTwoHalves[i] - YErr[i];
                const double scaled = std::fabs(YErr[i] / YScal[i]);
                if (scaled > ErrMax) { // the first of equal maxima is named
                    ErrMax = scaled;
                    IMax = i;
                }
            }
            ErrMax = ErrMax / Eps;
        } catch (const EDivisionByZero&) {
            // The equations could not be evaluated somewhere along this trial, typically a
            // pool overshot to zero: try again with half the step.
            H = 0.5 * H;
            ++rejected;
            continue;
        }
        if (ErrMax > 1.0) {
            H = kSafetyFactor * H * std::pow(ErrMax, kShrinkExponent);
            ++rejected;
            continue;
        }
        break;
    }
    HDid = H;
    HNext = ErrMax > kGrowLimitThreshold ? kSafetyFactor * H * std::pow(ErrMax, kGrowExponent)
                                         : kGrowFactor * H;
    for (int i = 1; i <= NVar; ++i)
        Y[i] = YTwoHalves[i] + YErr[i] * kErrorCorrection;
    X = XNew;
    return rejected;
}

// Advances the states Y (entries 1..NVar) from X1 to X2 (backwards when X2 < X1), starting
// with the step H and leaving in H the step recommended for the next interval. Drivers are
// looked up at DriverTime once per step. NOk counts the steps taken at their first trial
// size, NBad the others; statistics receives the counts of this call added to its own.
// Throws EIntStepTooSmall when the recommended step falls below HMin or a step no longer
// changes the time, ETooManySteps after 10000 steps, the floating-point fault when a result
// is not finite, and whatever the system throws outside a trial. When it throws, Y, H, NOk
// and NBad are left as they were.
template <IntegrableSystem System>
void ODEIntegrator(System& system, StateVector& Y, int NVar, double& H, double X1, double X2,
                   double DriverTime, double Eps, double HMin, int& NOk, int& NBad,
                   IntegratorStatistics& statistics)
{
    using namespace stepcontrol;
    detail::CountingSystem<System> counted(system, statistics.derivativeEvaluations);
    double X = X1;
    double step = X2 > X1 ? std::fabs(H) : -std::fabs(H);
    int nOk = 0;
    int nBad = 0;
    int IMax = 1;
    StateVector y = Y;
    StateVector DyDx{};
    StateVector YScal{};
    for (int stepNumber = 1;; ++stepNumber) {
        counted.lookUpDrivers(DriverTime);
        counted.derivs(y, X, DriverTime, DyDx);
        for (int i = 1; i <= NVar; ++i)
            YScal[i] = std::max(std::fabs(y[i]), std::fabs(Eps)) + std::fabs(step * DyDx[i]) + kScaleFloor;
        if ((X + step - X2) * (X + step - X1) > 0.0)
            step = X2 - X; // do not pass the end of the interval
        double HDid = 0.0;
        double HNext = 0.0;
        statistics.rejectedTrials +=
            RKQualityControl(counted, y, DyDx, NVar, X, DriverTime, step, Eps, YScal, HDid, HNext, IMax);
        ++statistics.steps;
        statistics.lastStep = HDid;
        if (HDid == step)
            ++nOk;
        else
            ++nBad;
        if (std::fabs(X - X2) < kEndTolerance) {
            // An overflow in the step arithmetic itself leaves infinities or NaNs that the
            // error test cannot see; they must not reach the model's states.
            detail::raiseIfAnyNotFinite(y, NVar);
            Y = y;
            H = HNext;
            NOk = nOk;
            NBad = nBad;
            return;
        }
        if (std::fabs(HNext) < HMin)
            detail::throwIntervalStepTooSmall(system.stateName(IMax));
        step = HNext;
        if (stepNumber == kMaxSteps)
            detail::throwTooManySteps();
    }
}

} // namespace kestrin
