// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the run's time steps and first output time.
#include "engine/StepChecks.h"

#include "files/FieldFormats.h"
#include "model/ModelMath.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"

#include <cmath>
#include <stdexcept>

namespace kestrin {

namespace {

// Tests steps and the first output time and reports a misfit by throwing. The output and discrete
// checks share checkStepAgainstRun and differ only in their StepMessages. The capitalized
// functions pass the global options and run times on to the lower-case ones. A new time step has
// to pass checkIntegratorTimeStep first, because the shared check divides by it.
struct StepMessages {
    const char* tooSmall;
    const char* tooLarge;
    const char* notMultiple;
};

constexpr StepMessages kOutputStepMessages{
    "Output time step is less than integrator time step. Output time step increased to time step. ",
    "Output time step is greater than run length. Output time step decreased to run length. ",
    "Output time step must be a multiple of integrator time step. Output time step changed to current integrator time_step. ",
};

constexpr StepMessages kDiscreteStepMessages{
    "Discrete time step is less than integrator time step. Discrete time step increased to time step. ",
    "Discrete time step is greater than run length. Discrete time step decreased to run length. ",
    "Discrete time step must be a multiple of integrator time step. Discrete time step changed to current integrator time step. ",
};

bool isWholeMultiple(double value, double of)
{
    const double multiple = value / of;
    return std::fabs(multiple - nint(multiple)) <= 1e-8;
}

std::string numberText(double value)
{
    return std::string(G15(value).view());
}

// A step a user can type exactly: at most four decimals, so that it divides the discrete step
// to within the checks' tolerance (1/3 typed as 0.3333 would not).
bool isTypeable(double step)
{
    return isWholeMultiple(step, 0.0001);
}

// A step must be a whole multiple of the integrator time step that fits into the run.
void checkStepAgainstRun(double& Step, double dt, double start, double stop, const StepMessages& messages)
{
    if (Step < dt) {
        Step = dt;
        throw EStepTooSmall(messages.tooSmall);
    }
    if (Step > stop - start) {
        Step = stop - start;
        throw EStepTooLarge(messages.tooLarge);
    }
    if (!isWholeMultiple(Step, dt)) {
        Step = dt;
        throw EStepNotMultiple(messages.notMultiple);
    }
}

} // namespace

std::optional<std::string> discreteStepMismatch(double dt, double discreteStep)
{
    if (!(dt > 0.0) || !(discreteStep > 0.0) || isWholeMultiple(discreteStep, dt))
        return std::nullopt;
    // The steps that divide the discrete step are discreteStep / n; name the nearest on either
    // side of the step given that can be typed as they are.
    std::optional<double> below;
    std::optional<double> above;
    for (int n = 1; n <= 10000 && !below; ++n) {
        const double step = discreteStep / n;
        if (!isTypeable(step))
            continue;
        if (step > dt)
            above = step;
        else
            below = step;
    }
    std::string fitting;
    for (const std::optional<double>& step : {below, above})
        if (step)
            fitting += (fitting.empty() ? "" : " or ") + numberText(*step);
    // The update comes when a step ends on a multiple of the discrete step: after the least
    // whole number of steps that spans a whole number of discrete steps.
    std::string spacing;
    const std::string unit = ModelDef.timeunit.empty() ? " time units" : " " + ModelDef.timeunit;
    for (int steps = 1; steps <= 10000; ++steps) {
        if (isWholeMultiple(steps * dt, discreteStep)) {
            spacing = " (every " + numberText(steps * dt) + unit + " instead of every " + numberText(discreteStep)
                      + ")";
            break;
        }
    }
    return "The integrator time step, " + numberText(dt) + ", does not divide the discrete time step, "
           + numberText(discreteStep) + ", so the discrete update would not come when it is due" + spacing
           + ". Use an integrator time step that divides it, such as " + fitting
           + ", or a discrete time step that is a multiple of " + numberText(dt) + ". ";
}

void checkStepsFit(double dt, double discreteStep)
{
    if (const auto mismatch = discreteStepMismatch(dt, discreteStep))
        throw EStepNotMultiple(*mismatch);
}

void checkIntegratorTimeStep(double step)
{
    if (!(step > 0.0)) // also refuses NaN
        throw EStepTooSmall("Integrator time step must be greater than 0. ");
    // Positive infinity passes the test above and needs its own; negative infinity is already
    // refused there.
    if (std::isinf(step))
        throw EStepTooLarge("Integrator time step must be a finite number. ");
}

void CheckOutputStep(double& Step)
{
    checkOutputStep(Step, CurrentOptions.IntegratorTimeStep, StartTime, StopTime);
}

void CheckDiscreteStep(double& Step)
{
    checkDiscreteStep(Step, CurrentOptions.IntegratorTimeStep, StartTime, StopTime);
}

void CheckOutputOffset(double Offset)
{
    checkOutputOffset(Offset, StopTime);
}

void checkOutputStep(double& step, double dt, double start, double stop)
{
    checkStepAgainstRun(step, dt, start, stop, kOutputStepMessages);
}

void checkDiscreteStep(double& step, double dt, double start, double stop)
{
    checkStepAgainstRun(step, dt, start, stop, kDiscreteStepMessages);
}

void checkOutputOffset(double offset, double stop)
{
    // An offset equal to the stop time passes. The offset comes by value, so the caller chooses
    // the replacement.
    if (offset > stop)
        throw std::runtime_error("Output offset is greater than simulation length. ");
}

} // namespace kestrin
