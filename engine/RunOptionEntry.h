// SPDX-License-Identifier: GPL-3.0-or-later
// Entering the time steps and the first output time of a run's options, checked as the options
// dialog checks them: what does not fit is corrected, and the correction says why. The options
// dialog and the command-line runner enter these options through it; the calibrator takes a
// batch line's values as they stand and refuses only a time step that would never end a run.
#pragma once

#include "model/RunOptions.h"

#include <optional>
#include <string>

namespace kestrin {

enum class OptionProblem {
    StepTooSmall,    // below the integrator time step
    StepTooLarge,    // longer than the run
    StepNotMultiple, // not a whole multiple of the integrator time step
    OffsetAfterStop, // the first output time lies after the stop time
};

// A value that an entry did not keep: what was wrong with it and what took its place.
struct OptionCorrection {
    OptionProblem problem;
    double given;     // the value entered, or in force before the time step changed
    double corrected; // the value stored instead
    double limit;     // what it was measured against: the time step, the run length or the stop time
    std::string message; // the options dialog's warning
};

class RunOptionEntry {
public:
    // Enters into `options` for a run from `startTime` to `stopTime`.
    RunOptionEntry(TRunOptions& options, double startTime, double stopTime);

    // Throws EStepError for a step that is not a positive finite number, and changes nothing.
    // Otherwise stores the step and tests the output interval against it: an interval that no
    // longer fits is corrected, and the correction returned. The discrete step is left as it is.
    std::optional<OptionCorrection> enterIntegratorTimeStep(double step);

    // Store the value, or its correction when it does not fit the integrator time step or the run.
    std::optional<OptionCorrection> enterOutputTimeStep(double step);
    std::optional<OptionCorrection> enterDiscreteTimeStep(double step);
    // A first output time after the stop time falls back to the integrator time step.
    std::optional<OptionCorrection> enterOutputOffset(double offset);

    // What is wrong with the integrator and discrete time steps together: an integrator time
    // step that does not divide the discrete one, which a run is refused with. Either entry may
    // set it right, so neither refuses it; nothing when they fit.
    std::optional<std::string> stepsMismatch() const;

private:
    std::optional<OptionCorrection> enterStep(double& field, double step,
                                              void (*check)(double&, double, double, double),
                                              const std::string& messagePrefix);

    TRunOptions& mOptions;
    double mStartTime;
    double mStopTime;
};

} // namespace kestrin
