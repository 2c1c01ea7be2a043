// SPDX-License-Identifier: GPL-3.0-or-later
// One model run from the start to the stop time: integration, discrete steps, output lines
// and the special-run options, without any window.
#pragma once

#include "engine/OutputLineObserver.h"
#include "engine/RunFeedback.h"
#include "engine/integrator.h"
#include "model/stypes.h"

namespace kestrin {

struct RunSummary {
    bool cancelled = false;
    bool steadyStateReached = false;
    int outputLines = 0;
    IntegratorStatistics integrator;
};

class RunController {
public:
    // Runs the model held in the global arrays from StartTime to StopTime with CurrentOptions,
    // reading DriverFileName and writing OutputFileName. Whatever ends the run (its end,
    // steady state, cancel or an error), both files are closed, OutputReady is set and the
    // run counters are reset; an error is then rethrown to the caller. The output file is
    // complete up to its last line in every case.
    // The files are checked first (checkFilesBeforeRun), with nothing opened or written.
    RunSummary run(RunFeedback& feedback);

    // Hands the output lines of the following runs to `observer` instead of writing the output
    // file, which is then neither opened nor checked; nullptr goes back to the file.
    void sendOutputTo(OutputLineObserver* observer) { mOutputObserver = observer; }

    // Throws EFileConflict when OutputFileName is the same file as ParamFileName or
    // DriverFileName, and EFileError when the output would clearly not fit in its folder.
    static void checkFilesBeforeRun();

    // The model time the last run reached: the start of the step in which an error ended it,
    // or the start time when it failed before its first step.
    double stoppedAt() const { return mStoppedAt; }

    // The states at the start of the last run, which periodic resets restore.
    const statearray& initialStates() const { return mInitialStates; }

private:
    void prepare();
    void takeStep(RunFeedback& feedback);
    void writeOutputIfDue();
    void resetStatesIfDue();
    void testSteadyStateIfDue();
    void advanceTime();
    void finish(bool rethrowing);
    void writeOutputLine(double time);

    statearray mInitialStates;
    StateVector mSavedStates{}; // values at the last steady-state check
    RunSummary mSummary;
    OutputLineObserver* mOutputObserver = nullptr;
    double mStoppedAt = 0.0;
    double mStep = 1.0;         // the integrator's step recommendation, carried from step to step
    double mDriverTime = 0.0;
    double mStepsPerDay = 1.0;
    double mOutputStepsCount = 1.0;
    bool mSteadyStateReached = false;
    bool mDriverWrapped = false;
};

} // namespace kestrin
