// SPDX-License-Identifier: GPL-3.0-or-later
// Entering checked time steps and first output times into a run's options.
#include "engine/RunOptionEntry.h"

#include "engine/StepChecks.h"
#include "model/stypes.h"

#include <stdexcept>

namespace kestrin {

namespace {

// Tells the problem from the exception's type; an EStepError that is neither too small nor too
// large counts as StepNotMultiple.
OptionProblem problemOf(const EStepError& error)
{
    if (dynamic_cast<const EStepTooSmall*>(&error))
        return OptionProblem::StepTooSmall;
    if (dynamic_cast<const EStepTooLarge*>(&error))
        return OptionProblem::StepTooLarge;
    return OptionProblem::StepNotMultiple;
}

} // namespace

RunOptionEntry::RunOptionEntry(TRunOptions& options, double startTime, double stopTime)
    : mOptions(options), mStartTime(startTime), mStopTime(stopTime)
{
}

std::optional<OptionCorrection> RunOptionEntry::enterIntegratorTimeStep(double step)
{
    // Throws before the assignment below, so a refused step leaves the options alone. The
    // assignment must come before enterStep, which reads the new step from mOptions.
    checkIntegratorTimeStep(step);
    mOptions.IntegratorTimeStep = step;
    // The dialog shows the interval check's message alone here, without naming the box.
    return enterStep(mOptions.OutputTimeStep, mOptions.OutputTimeStep, checkOutputStep, "");
}

std::optional<OptionCorrection> RunOptionEntry::enterOutputTimeStep(double step)
{
    return enterStep(mOptions.OutputTimeStep, step, checkOutputStep, "Invalid output time step. ");
}

std::optional<OptionCorrection> RunOptionEntry::enterDiscreteTimeStep(double step)
{
    return enterStep(mOptions.DiscreteTimeStep, step, checkDiscreteStep, "");
}

std::optional<OptionCorrection> RunOptionEntry::enterOutputOffset(double offset)
{
    try {
        // An offset equal to the stop time passes; only a later one is corrected.
        checkOutputOffset(offset, mStopTime);
    } catch (const std::runtime_error& error) {
        mOptions.OutputOffset = mOptions.IntegratorTimeStep;
        return OptionCorrection{OptionProblem::OffsetAfterStop, offset, mOptions.OutputOffset, mStopTime,
                                std::string("Invalid output offset. ") + error.what()
                                    + "Output offset reset to simulation time step. "};
    }
    mOptions.OutputOffset = offset;
    return std::nullopt;
}

// Compares the two steps as stored now, so ask once both have been entered.
std::optional<std::string> RunOptionEntry::stepsMismatch() const
{
    return discreteStepMismatch(mOptions.IntegratorTimeStep, mOptions.DiscreteTimeStep);
}

std::optional<OptionCorrection> RunOptionEntry::enterStep(double& field, double step,
                                                          void (*check)(double&, double, double, double),
                                                          const std::string& messagePrefix)
{
    const double dt = mOptions.IntegratorTimeStep;
    // The check overwrites its argument before it throws. Working on a copy keeps `step` as
    // entered for the correction's `given`.
    double checked = step;
    try {
        // With dt 0.25 and a run from 0 to 10, a step of 0.1 becomes 0.25, 20 becomes 10, and 0.6
        // (2.4 steps) becomes 0.25.
        check(checked, dt, mStartTime, mStopTime);
    } catch (const EStepError& error) {
        field = checked;
        const OptionProblem problem = problemOf(error);
        // The limit follows the problem: 20 in that run is measured against the length 10, while
        // 0.1 and 0.6 are measured against dt.
        const double limit = problem == OptionProblem::StepTooLarge ? mStopTime - mStartTime : dt;
        return OptionCorrection{problem, step, checked, limit, messagePrefix + error.what()};
    }
    field = step;
    return std::nullopt;
}

} // namespace kestrin
