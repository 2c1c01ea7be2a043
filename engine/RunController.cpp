// SPDX-License-Identifier: GPL-3.0-or-later
// One model run from the start to the stop time, without any window.
#include "engine/RunController.h"

#include "engine/ModelIntegration.h"
#include "engine/ModelSystem.h"
#include "engine/OutputSpace.h"
#include "files/DriverFile.h"
#include "files/FileError.h"
#include "files/FileRoles.h"
#include "files/OutputFile.h"
#include "model/FloatingPointFaults.h"
#include "model/ModelMath.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/equations.h"

#include <cmath>
#include <exception>

namespace kestrin {

namespace {

constexpr double kRelativeTolerance = 1e-8;
constexpr double kMinimumStepFraction = 1e-6;
constexpr double kDiscreteStepTolerance = 1e-8;

// A period of 0 in a special-run option divides by zero where the option is first used.
double dividedByPeriod(double value, double period)
{
    if (period == 0.0)
        throw EDivisionByZero();
    return value / period;
}

// True in the step that starts at a multiple of `period` (or less than one step after it).
// The remainder is exact, where comparing step / period with frac(time / period) would round
// and reset some periods (3, for one) a second time in the step after.
bool inFirstStepOfPeriod(double time, double step, double period)
{
    if (period == 0.0)
        throw EDivisionByZero();
    const double remainder = std::fmod(time, period); // time - trunc(time / period) * period
    return period > 0 ? step > remainder : step < remainder;
}

// The time within the driver repeat period, or the model time itself.
double driverTimeFor(double time)
{
    const TRunOptions& options = CurrentOptions;
    if (!options.RepeatDrivers)
        return time;
    return time - std::trunc(dividedByPeriod(time, options.RepeatDriverTime)) * options.RepeatDriverTime;
}

// A write that failed gives the new output up, and the message says what the file holds.
[[noreturn]] void rethrowSayingWhatTheOutputHolds(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EFileError& fileError) {
        if (!OutputFileGivenUp())
            throw;
        const std::string_view holds = CurrentOptions.AppendOutput
                                           ? " The output file is cut back to what it held before the run."
                                           : " The output file is left as it was before the run.";
        throw EFileError(fileError.message() + "." + std::string(holds), fileError.fileName(), fileError.line(),
                         fileError.column(), fileError.text());
    }
}

void evaluateProcesses(double driverTime, bool calcDiscrete)
{
    ProcessEquations(DriverArray, ParamArray, StateArray, CurrentTime, driverTime, ProcessArray, calcDiscrete);
}

} // namespace

void RunController::checkFilesBeforeRun()
{
    FileRoles files;
    files.addInput("parameter file", ParamFileName);
    files.addInput("driver file", DriverFileName);
    files.addOutput("output file", OutputFileName);
    files.refuseOutputsThatAreInputs();
    refuseOutputThatCannotFit();
}

RunSummary RunController::run(RunFeedback& feedback)
{
    mSummary = RunSummary{};
    mStoppedAt = StartTime;
    if (!mOutputObserver)
        checkFilesBeforeRun();
    try {
        prepare();
        while (CurrentTime < StopTime + 1 && !mSteadyStateReached) {
            mStoppedAt = CurrentTime;
            takeStep(feedback);
            mStoppedAt = CurrentTime;
            feedback.yield();
            if (feedback.cancelRequested()) {
                mSummary.cancelled = true;
                break;
            }
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        finish(true);
        rethrowSayingWhatTheOutputHolds(error);
    }
    try {
        finish(false);
    } catch (...) {
        rethrowSayingWhatTheOutputHolds(std::current_exception());
    }
    mSummary.steadyStateReached = mSteadyStateReached;
    return mSummary;
}

void RunController::prepare()
{
    const TRunOptions& options = CurrentOptions;
    mStepsPerDay = nint(1.0 / options.IntegratorTimeStep);
    mInitialStates = StateArray;
    ResetDriverReader();
    OpenDriverFile(DriverFileName, ModelDef.numdrive, DriverArray, false);
    // Without a record every driver would be 0, and the equations fail on the first day.
    if (!driverFileHasRecords())
        throw EFileError("The driver file holds no driver records.", DriverFileName);
    if (!mOutputObserver)
        OpenOutputFile(OutputFileName, ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, true);
    mStep = options.IntegratorTimeStep;
    CurrentTime = StartTime;
    mDriverTime = options.RepeatDrivers ? driverTimeFor(CurrentTime) : StartTime;
    mDriverWrapped = false;
    mSteadyStateReached = false;
    mOutputStepsCount = nint(options.OutputTimeStep / options.IntegratorTimeStep);

    GetDrivers(DriverArray, mDriverTime);
    evaluateProcesses(mDriverTime, false);
    // The starting states are written as time 0 whatever the start time, unless this run's
    // output goes elsewhere in the file or starts later.
    if (!options.AppendOutput && !options.OutputEndOfRunOnly && options.OutputOffset == DefaultOptions.OutputOffset)
        writeOutputLine(0.0);
    for (int i = 1; i <= ModelDef.numstate; ++i)
        mSavedStates[i] = StateArray[i].value;
}

void RunController::takeStep(RunFeedback& feedback)
{
    const TRunOptions& options = CurrentOptions;
    const double dt = options.IntegratorTimeStep;
    const int numstate = ModelDef.numstate;

    StateVector y{};
    for (int i = 1; i <= numstate; ++i)
        y[i] = StateArray[i].value;
    ModelSystem system(DriverArray, ParamArray, GetDrivers);
    int stepsOk = 0;
    int stepsShrunk = 0;
    integrateModel(system, y, numstate, mStep, CurrentTime, CurrentTime + dt, mDriverTime, kRelativeTolerance,
                   dt * kMinimumStepFraction, stepsOk, stepsShrunk, mSummary.integrator);
    for (int i = 1; i <= numstate; ++i)
        StateArray[i].value = y[i];

    // The discrete step applies when this step ends on a multiple of the discrete time step.
    const double q = (CurrentTime + dt) / options.DiscreteTimeStep;
    const bool calcDiscrete = std::fabs(q - nint(q)) <= kDiscreteStepTolerance;
    evaluateProcesses(mDriverTime, calcDiscrete);

    ++CurrentOptions.OutputCounter;
    writeOutputIfDue();
    const double runLength = nint(StopTime - StartTime);
    if (runLength > 0)
        feedback.progress(static_cast<int>(std::trunc(nint(CurrentTime - StartTime) * 100 / runLength)));
    resetStatesIfDue();
    testSteadyStateIfDue();
    advanceTime();
}

void RunController::writeOutputIfDue()
{
    TRunOptions& options = CurrentOptions;
    const double dt = options.IntegratorTimeStep;
    if (options.OutputEndOfRunOnly) {
        if (CurrentTime >= StopTime)
            writeOutputLine(CurrentTime);
        return;
    }
    if (CurrentTime < options.OutputOffset) {
        options.OutputCounter = 0;
        return;
    }
    if (CurrentTime == options.OutputOffset || options.OutputCounter == mOutputStepsCount) {
        // With several steps a day and coarser output, a line is labelled with the day it
        // closes: four quarter steps of day d write the line labelled d.
        const bool labelWithDay = mStepsPerDay != 1 && dt != options.OutputTimeStep;
        writeOutputLine(labelWithDay ? CurrentTime - (mStepsPerDay - 1) * dt : CurrentTime);
        options.OutputCounter = 0;
    }
}

void RunController::resetStatesIfDue()
{
    const TRunOptions& options = CurrentOptions;
    if (!options.ResetStates)
        return;
    if (inFirstStepOfPeriod(CurrentTime, options.IntegratorTimeStep, options.ResetStateTime)) {
        for (int i = 1; i <= ModelDef.numstate; ++i)
            if (StateArray[i].reset)
                StateArray[i].value = mInitialStates[i].value;
    }
}

void RunController::testSteadyStateIfDue()
{
    const TRunOptions& options = CurrentOptions;
    if (!options.RunToSteadyState)
        return;
    const double period = options.SteadyStateTime;
    const double dt = options.IntegratorTimeStep;
    const double a = dt - nint(dividedByPeriod(dt, period)) * period;
    const double b = CurrentTime - nint(dividedByPeriod(CurrentTime, period)) * period;
    if (!(b >= 0 && b < a))
        return;
    // A run that starts on a multiple of the period would otherwise be checked after its
    // first step, comparing states one step apart, and stop at once as "steady".
    if (CurrentTime + dt - StartTime < period)
        return;

    mSteadyStateReached = true;
    for (int i = 1; i <= ModelDef.numstate; ++i) {
        const double value = StateArray[i].value;
        const double change = value > 0 ? std::fabs(mSavedStates[i] - value) / value : 0.0;
        if (change > options.SteadyStateCriterion)
            mSteadyStateReached = false;
        mSavedStates[i] = value;
    }
    if (mSteadyStateReached && options.OutputEndOfRunOnly) {
        // Go on for one more step so that its end-of-run line is written, then stop.
        mSteadyStateReached = false;
        StopTime = CurrentTime + dt;
    }
}

void RunController::advanceTime()
{
    TRunOptions& options = CurrentOptions;
    // Times come from the step counter, never from a running sum, so no error accumulates.
    CurrentTime = StartTime + options.StepCounter * options.IntegratorTimeStep;
    ++options.StepCounter;
    if (mDriverWrapped) {
        ResetDriverReader();
        mDriverWrapped = false;
    }
    mDriverTime = driverTimeFor(CurrentTime);
    // The last step of a repeat period looks the drivers up at the period's end; the reader
    // then starts again from the beginning of the file.
    if (options.RepeatDrivers && mDriverTime == 0.0) {
        mDriverTime = options.RepeatDriverTime;
        mDriverWrapped = true;
    }
}

void RunController::writeOutputLine(double time)
{
    if (mOutputObserver)
        mOutputObserver->outputLine(time);
    else
        WriteOutputLine(ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, time);
    ++mSummary.outputLines;
}

void RunController::finish(bool rethrowing)
{
    CancelRequested = false;
    CloseDriverFile();
    std::exception_ptr closeError;
    try {
        if (!mOutputObserver)
            CloseOutputFile();
    } catch (...) {
        closeError = std::current_exception();
    }
    OutputReady = true;
    CurrentOptions.StepCounter = DefaultOptions.StepCounter;
    CurrentOptions.OutputCounter = DefaultOptions.OutputCounter;
    // When an error already ended the run, it is the one to report.
    if (closeError && !rethrowing)
        std::rethrow_exception(closeError);
}

} // namespace kestrin
