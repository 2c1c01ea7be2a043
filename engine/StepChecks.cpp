// Checks of the run's time steps and first output time.
#include "engine/StepChecks.h"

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

// A step must be a whole multiple of the integrator time step that fits into the run.
void checkStepAgainstRun(double& Step, double dt, double start, double stop, const StepMessages& messages)
{
    // Each branch corrects Step before throwing, so the caller that catches the error already
    // holds the new value. With dt 0.5 and a run from 0 to 10, 0.2 becomes 0.5, 20 becomes 10, and
    // 0.75, which is 1.5 steps, becomes 0.5.
    if (Step < dt) {
        Step = dt;
        throw EStepTooSmall(messages.tooSmall);
    }
    if (Step > stop - start) {
        Step = stop - start;
        throw EStepTooLarge(messages.tooLarge);
    }
    const double multiple = Step / dt;
    // Binary division of decimal steps is often inexact: 0.3 / 0.1 comes out slightly below 3. The
    // tolerance is in numbers of steps, not in model time.
    if (std::fabs(multiple - nint(multiple)) > 1e-8) {
        Step = dt;
        throw EStepNotMultiple(messages.notMultiple);
    }
}

} // namespace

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
