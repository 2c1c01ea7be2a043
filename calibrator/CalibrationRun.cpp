// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration run: preparation, segments, treatment steps, passes and the clean-up.
#include "calibrator/CalibrationRun.h"

#include "calibrator/BatchFile.h"
#include "calibrator/BatchParamFiles.h"
#include "calibrator/CalibrationLog.h"
#include "calibrator/UpdateRule.h"
#include "engine/OutputSpace.h"
#include "engine/RunFailureReport.h"
#include "engine/StepChecks.h"
#include "files/DriverFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/FloatingPointFaults.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace kestrin {

namespace {

namespace fs = std::filesystem;

// Calibrates parameters by running the batch's treatments segment by segment and correcting the
// parameters after each run. prepare checks the inputs, finds the time span and sets the first
// segment; runPass walks through the segments, and treatmentStep runs one treatment, compares its
// output with the measurement and changes ParamArray, so the next treatment already runs with the
// new values. The model works on global arrays and settings, so each treatment's states, drivers
// and options are copied in before its run and back after it. A run that is cancelled or fails
// goes through breakOff before finish closes the log.
constexpr std::string_view kWorkingParamFileName = "tempparfile.par";

// A treatment's run hands its yields on, so a window stays responsive, but keeps its own
// progress and cancel to itself: the calibration shows its progress over its whole time span
// and looks at cancel after each treatment step.
class TreatmentRunFeedback final : public RunFeedback {
public:
    explicit TreatmentRunFeedback(RunFeedback& calibration) : mCalibration(calibration) {}
    void progress(int) override {}
    void yield() override { mCalibration.yield(); }
    bool cancelRequested() override { return false; }

private:
    RunFeedback& mCalibration;
};

// The treatment's latest measurement in (from, to], which becomes its current one.
bool MeasurementFound(TMeasurementStore& store, double from, double to)
{
    bool found = false;
    // The search starts at the current record, so it only moves forward within a pass. It goes on
    // after a hit, so the last one wins: with records at 10, 20 and 30, the range from 5 to 25
    // makes the second current. A measurement exactly at `from` belongs to the segment before.
    for (int r = store.CurMeas; r <= store.MeasCount(); ++r) {
        const double time = store.record(r).Time;
        if (from < time && time <= to) {
            store.CurMeas = r;
            found = true;
        }
    }
    return found;
}

// The first output column, after the time, whose name is `name`; 0 when there is none.
std::size_t FindNameColumn(const OutputCells& cells, const std::string& name)
{
    // Column 0 is the time, so 0 is free to mean that no name matched.
    for (std::size_t column = 1; column < cells.columnCount(); ++column) {
        if (cells.name(column) == name)
            return column;
    }
    return 0;
}

// The record of the output labelled with `time`: the last one, which the latest run wrote when
// the file is appended to; -1 when there is none.
long FindTimeRow(const OutputCells& cells, double time)
{
    // The time is compared as formatted text, the way the output labels its records, so that a
    // value rounded when it was written still matches.
    const FormattedNumber text = G15(time);
    // The test comes with the decrement, so the body never sees a wrapped unsigned index: 3
    // records are visited as 2, 1, 0, and an empty output skips the loop.
    for (std::size_t record = cells.recordCount(); record-- > 0;) {
        if (cells.recordText(record, 0).view() == text.view())
            return static_cast<long>(record);
    }
    return -1;
}

// Refuses an output whose folder does not exist before anything is written.
void refuseMissingFolder(const std::string& role, const std::string& file)
{
    const fs::path folder = fs::path(file).parent_path();
    // A name without a folder part lies in the current folder and passes; so does an empty name,
    // which has no folder to check.
    if (!file.empty() && !folder.empty() && !fs::is_directory(folder))
        throw EFileError("The " + role + " cannot be written: its folder, " + folder.string() + ", does not exist.",
                         file);
}

} // namespace

CalibrationRun::CalibrationRun() = default;
CalibrationRun::~CalibrationRun() = default;

CalibrationResult CalibrationRun::run(const CalibrationFiles& files, const CalibrationOptions& options,
                                      CalibrationSet& set, RunFeedback& feedback, CalibrationObserver& observer)
{
    // Only the address is kept, so the set must outlive the run; each entry's last change is
    // written into it.
    mSet = &set;
    mOptions = options;
    mOutput.setBriefOutput(options.briefOutput);
    CalibrationResult result;
    try {
        prepare(files);
        observer.runStarting(mInitialTime, mFinalTime);
        feedback.progress(0);
        for (int pass = 1; runPass(pass, feedback, observer, result); ++pass) {
        }
    } catch (...) {
        // breakOff comes before finish because it writes its mark into the log that finish closes.
        breakOff(false);
        finish();
        throw;
    }
    if (result.cancelled)
        breakOff(true);
    finish();
    return result;
}

// Records what a broken-off pass needs: where its log lines start, the treatments' output files
// and every parameter value. It must run before the pass's first treatment, as a treatment step
// changes parameters, outputs and log.
void CalibrationRun::startPass(int pass)
{
    mPass = pass;
    mLog->startPass();
    mKeptOutputs.keep(mOwnOutputFiles);
    for (int i = 1; i <= ModelDef.numparam; ++i)
        mParamsAtPassStart[static_cast<std::size_t>(i)] = ParamArray[i].value;
}

void CalibrationRun::breakOff(bool cancelled) noexcept
{
    if (!mLog || mPass == 0)
        return; // refused before the passes began
    const int unfinished = mPass;
    // Broken off in pass 3, the last complete one is pass 2; in pass 1 there is none.
    const int complete = mPass - 1;
    const std::string lastComplete = complete > 0 ? "the end of pass " + std::to_string(complete) + ", the last complete pass"
                                                  : "the start: no pass was complete";
    const std::string workingFile = fs::path(mWorkingParamFile).filename().string();
    try {
        // A cancel goes back to the start of the pass, while an error leaves parameters and
        // outputs as they are. The working file needs no restoring in either case: it is written
        // in prepare and by preparetoRepeat after a pass's last segment, never between treatments.
        if (cancelled) {
            for (int i = 1; i <= ModelDef.numparam; ++i)
                ParamArray[i].value = mParamsAtPassStart[static_cast<std::size_t>(i)];
            mKeptOutputs.restore();
            mBrokenOffNotes.push_back("The parameters, " + workingFile + " and the treatments' output files are those of "
                                      + lastComplete + ".");
        } else {
            mKeptOutputs.release();
            mBrokenOffNotes.push_back("The parameters are as the error left them; " + workingFile + " holds those of "
                                      + lastComplete + ".");
            // mTreatmentList and mOwnOutputFiles have one element per batch line in the same
            // order, so k serves both; the holdings are indexed by treatment number. With
            // treatments 3 and 1 in the batch, k = 0 gives the first file and holding 3.
            for (std::size_t k = 0; k < mTreatmentList.size(); ++k) {
                const OwnOutputHolding& holding = mOwnOutputHoldings[static_cast<std::size_t>(mTreatmentList[k])];
                const std::string& file = mOwnOutputFiles[k];
                mBrokenOffNotes.push_back(
                    holding.pass == 0 ? file + " is as it was before the calibration."
                                      : file + " holds pass " + std::to_string(holding.pass) + " up to time "
                                            + G15(holding.until).str() + ".");
            }
        }
        mBrokenOffNotes.push_back("The log holds every update made; those of pass " + std::to_string(unfinished)
                                  + ", not completed, follow the line that marks it.");
        mLog->markUnfinishedPass("Pass " + std::to_string(unfinished) + " not completed ("
                                 + (cancelled ? "cancelled" : "ended by an error") + "): its updates follow.");
    } catch (...) {
        // The log could not be written back; closing it says so, or the error on its way does.
    }
}

// Returns whether another pass follows; false also after a cancel, which result.cancelled tells
// apart. The first segment must be set on entry: prepare does it for pass 1, and the call with
// mInitialTime below does it for the next.
bool CalibrationRun::runPass(int pass, RunFeedback& feedback, CalibrationObserver& observer,
                             CalibrationResult& result)
{
    startPass(pass);
    for (bool segment = true; segment && StopTime <= mFinalTime;) {
        if (!runSegment(feedback, observer)) {
            result.cancelled = true;
            return false;
        }
        reportProgress(feedback);
        // The next segment starts at CurrentTime, where the last run left the model; the pass ends
        // when no treatment has a later measurement or the segment would end after mFinalTime.
        segment = getNextTimeStartStop(CurrentTime);
    }
    if (mOptions.loopContinuously) {
        // This runs before the stop test, so after the last pass too the working file holds the
        // parameters reached and the start states.
        preparetoRepeat();
        getNextTimeStartStop(mInitialTime);
        reportProgress(feedback);
    }
    result.maxChange = largestRelativeChange(mSet->CalSet, ParamArray);
    result.passes = pass;
    // From here the pass counts as complete and its outputs are no longer to be put back.
    mKeptOutputs.release();
    for (const int t : mTreatmentList)
        TreatmentOutput::EndPass(mTreatments[static_cast<std::size_t>(t)]);
    // A change equal to the criterion still asks for another pass. maxPasses 0 sets no limit; with
    // 3, pass 2 may be followed by another and pass 3 may not.
    const bool anotherPass = mOptions.loopContinuously && result.maxChange >= mOptions.stopCriterion
                             && (mOptions.maxPasses == 0 || pass < mOptions.maxPasses);
    mUpdates.clear();
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& entry = mSet->CalSet[e];
        if (entry.Valid)
            mUpdates.push_back({e, entry.ParamIndex, ParamArray[entry.ParamIndex].value, entry.LastChange});
    }
    observer.passEnded({pass, result.maxChange, anotherPass, mUpdates});
    return anotherPass;
}

void CalibrationRun::noteWritten(const std::string& file)
{
    if (std::find(mFilesWritten.begin(), mFilesWritten.end(), file) == mFilesWritten.end())
        mFilesWritten.push_back(file);
}

void CalibrationRun::prepare(const CalibrationFiles& files)
{
    mFilesWritten.clear();
    mInputsAccepted = false;
    mBrokenOffNotes.clear();
    mOwnOutputFiles.clear();
    mOwnOutputHoldings = {};
    // Pass 0 tells breakOff that no pass has begun, so an error during the preparation leaves
    // nothing to mark or restore.
    mPass = 0;
    mLastUpdate = {};
    mBatchFolder = fs::path(files.batchFile).parent_path().string();
    mTreatments.assign(MaxTreatments + 1, TTreatment{});
    // The stop test works from the set's entries, so no last change may remain from an earlier
    // run.
    for (int e = 1; e <= MaxCalSetEntries; ++e)
        mSet->CalSet[e].LastChange = 0.0;
    // Nothing is written, not even the working parameter file, before every output is known
    // not to be one of the inputs.
    FileRoles roles;
    roles.addInput("batch file", files.batchFile);
    roles.addInput("measured data file", files.measuredFile);
    roles.addInput("calibration set file", files.calSetFile);
    roles.addOutput("calibration log", files.logFile);
    roles.addOutput("file for the parameters reached", files.savedParamsFile);
    refuseMissingFolder("calibration log", files.logFile);
    refuseMissingFolder("file for the parameters reached", files.savedParamsFile);
    readEntireBatchFile(files.batchFile, roles);
    // The batch's parameter file may be the working file of an earlier calibration: it is read
    // whole before it is written again, so only the other outputs must not be it.
    mWorkingParamFile = (fs::path(mBatchFolder) / kWorkingParamFileName).string();
    roles.addWorkingOutput("working parameter file", mWorkingParamFile);
    roles.refuseOutputsThatAreInputs();
    roles.refuseOutputsWrittenTwice();
    refuseDriverFilesThatCannotBeRun();
    GetAllMeasurements(files.measuredFile, mMeasured);
    checkforMeasurements();
    checkforRunInfo();
    calculateCalSetTreatGroup();
    getInitialFinalTime();
    refuseOutputsThatCannotFit();
    // Sets the first segment as well as testing for one, and runPass starts from it. It needs the
    // measurements and the initial time, both found above.
    if (!getNextTimeStartStop(mInitialTime))
        throw std::runtime_error("Current Time, " + G15(mInitialTime).str() + ", not found in measurements.");
    readParameters(mBatchParamFile);
    noteWritten(mWorkingParamFile);
    intializeStates();
    mCells.emplace();
    // The log is started last, so inputs refused above leave an earlier log as it was.
    mLog = std::make_unique<CalibrationLog>(files.logFile);
    noteWritten(files.logFile);
}

void CalibrationRun::readEntireBatchFile(const std::string& batchFile, FileRoles& roles)
{
    // Declared before opening, so that the batch file is closed when a check in the loop throws.
    struct BatchCloser {
        ~BatchCloser() { CloseBatchFile(); }
    } closer;
    OpenBatchFile(batchFile);
    mTreatmentList.clear();
    auto lineError = [&](const std::string& message) {
        return EFileError(message, batchFile, batchLineNumber(), 0, batchLineText());
    };
    for (;;) {
        // Each treatment carries the reset and hold selections of its own line only.
        statearray states = StateArray;
        for (int j = 1; j <= ModelDef.numstate; ++j)
            states[j].reset = states[j].holdconstant = false;
        TRunOptions options = DefaultOptions;
        std::string paramFile, driverFile, outputFile;
        double start = 0.0;
        double stop = 0.0;
        if (!ReadBatchLine(paramFile, driverFile, outputFile, start, stop, states, options))
            break;
        try {
            // The options dialog refuses such a step: a run with it would never end.
            checkIntegratorTimeStep(options.IntegratorTimeStep);
        } catch (const EStepError& error) {
            throw lineError(error.what());
        }
        // A driver file that cannot be read would end the calibration at the first lookup.
        const fs::path drivers = inBatchFolder(mBatchFolder, driverFile);
        // The tests go from special to general, so that a folder, another thing that is no plain
        // file and a missing file each get their own message; is_regular_file alone would not tell
        // them apart.
        if (fs::is_directory(drivers))
            throw lineError(drivers.string() + ": the driver file is a folder, not a file.");
        if (const char* what = notAPlainFile(drivers.string()))
            throw lineError(drivers.string() + ": the driver file is " + what + ", not a file.");
        if (!fs::is_regular_file(drivers))
            throw lineError(drivers.string() + ": Cannot read driver file. File does not exist.");
        if (const fs::path folder = fs::path(inBatchFolder(mBatchFolder, outputFile)).parent_path();
            !folder.empty() && !fs::is_directory(folder))
            throw lineError(inBatchFolder(mBatchFolder, outputFile) + ": the output file's folder, " + folder.string()
                            + ", does not exist.");
        const int t = GetTreatment(outputFile);
        if (t < 0)
            throw lineError("No treatment number in the output file name, " + outputFile
                            + ": the name must hold _t and the treatment's digit, as run_t1.out does.");
        if (t < 1 || t > MaxTreatments)
            throw lineError("Invalid treatment number in batchfile.");
        if (std::find(mTreatmentList.begin(), mTreatmentList.end(), t) != mTreatmentList.end())
            throw lineError("Duplicate treatments in the batchfile.");
        mTreatmentList.push_back(t);
        TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
        treatment.DriverFile = inBatchFolder(mBatchFolder, driverFile);
        treatment.OutputFile = inBatchFolder(mBatchFolder, outputFile);
        mOwnOutputFiles.push_back(treatment.OutputFile);
        treatment.Start = start;
        treatment.Stop = stop;
        treatment.Options = options;
        treatment.States = states;
        // Overwritten at each line, so after the loop it names the last line's file, which
        // readParameters gets.
        mBatchParamFile = inBatchFolder(mBatchFolder, paramFile);
        // Only the last line's file is used; every line's is checked, so no wrong name goes unseen.
        checkBatchParamFile(mBatchParamFile, batchFile, batchLineNumber(), batchLineText());
        const std::string line = " of batch line " + std::to_string(batchLineNumber());
        roles.addInput("parameter file" + line, mBatchParamFile);
        roles.addInput("driver file" + line, treatment.DriverFile);
        roles.addOutput("output file" + line, treatment.OutputFile);
        if (mOutput.redirects(options))
            roles.addOutput("temporary output file of treatment " + std::to_string(t),
                            TreatmentOutput::temporaryFileName(mBatchFolder, t));
    }
}

void CalibrationRun::refuseDriverFilesThatCannotBeRun() const
{
    // Records out of order or a time given twice are refused here, not halfway through a pass.
    for (const int t : mTreatmentList) {
        refuseDriverFileWithoutRecords(mTreatments[static_cast<std::size_t>(t)].DriverFile);
    }
}

void CalibrationRun::checkforMeasurements() const
{
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& entry = mSet->CalSet[e];
        if (!entry.Valid || entry.Treatment < 1 || entry.Treatment > MaxTreatments)
            continue; // an entry of no treatment of the batch is refused by checkforRunInfo
        const TMeasurementStore& store = mMeasured[static_cast<std::size_t>(entry.Treatment)];
        // The count is tested first, because an empty store has no current record to ask.
        if (store.MeasCount() == 0 || !store.record(store.CurMeas).holds(entry.StateIndex))
            throw std::runtime_error("No measurement found for state variable, " + entry.StateSymbol
                                     + ". Run aborted.");
    }
}

void CalibrationRun::checkforRunInfo() const
{
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& entry = mSet->CalSet[e];
        const bool inBatch =
            std::find(mTreatmentList.begin(), mTreatmentList.end(), entry.Treatment) != mTreatmentList.end();
        if (entry.Valid && !inBatch)
            throw std::runtime_error("No run information found for treatment " + std::to_string(entry.Treatment)
                                     + ". Calibration run aborted.");
    }
}

void CalibrationRun::calculateCalSetTreatGroup()
{
    // The list holds entry numbers, not copies, so calculateNewParameters writes each change into
    // the set itself.
    for (const int t : mTreatmentList)
        mTreatments[static_cast<std::size_t>(t)].EntryList = mSet->entriesOfTreatment(t);
}

void CalibrationRun::getInitialFinalTime()
{
    if (mTreatmentList.empty())
        throw std::runtime_error("The batch file holds no treatment.");
    // Starting from the infinities lets the first treatment set both ends. Runs from 0 to 200 and
    // from 50 to 365 give a span of 0 to 365, so one treatment can stop before the calibration
    // does.
    mInitialTime = std::numeric_limits<double>::infinity();
    mFinalTime = -std::numeric_limits<double>::infinity();
    for (const int t : mTreatmentList) {
        TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
        mInitialTime = std::min(mInitialTime, treatment.Start);
        mFinalTime = std::max(mFinalTime, treatment.Stop);
        treatment.Options.StepCounter = DefaultOptions.StepCounter;
        treatment.Options.OutputCounter = DefaultOptions.OutputCounter;
    }
}

void CalibrationRun::refuseOutputsThatCannotFit() const
{
    // Each treatment's run checks its segment too, but by then the log has been started: a
    // treatment whose whole output cannot fit is refused here, before anything is written.
    // The check reads the run settings, which are the calibration's again afterwards.
    struct SavedRunSettings {
        // The initialisers take the settings when `saved` is made, and its destructor puts them
        // back even when the check throws.
        double start = StartTime;
        double stop = StopTime;
        std::string output = OutputFileName;
        TRunOptions options = CurrentOptions;
        ~SavedRunSettings()
        {
            StartTime = start;
            StopTime = stop;
            OutputFileName = output;
            CurrentOptions = options;
        }
    } saved;
    for (const int t : mTreatmentList) {
        const TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
        StartTime = treatment.Start;
        StopTime = treatment.Stop;
        OutputFileName = treatment.OutputFile;
        CurrentOptions = treatment.Options;
        refuseOutputThatCannotFit();
    }
}

void CalibrationRun::readParameters(const std::string& batchParamFile)
{
    // The run works from a copy beside the batch file, which later passes start from.
    const int numparam = ModelDef.numparam;
    const int numstate = ModelDef.numstate;
    ReadParamFile(batchParamFile, numparam, ParamArray, mTotalResidual, StateArray, numstate);
    mInputsAccepted = true;
    ParamFileName = mWorkingParamFile;
    WriteParamFile(mWorkingParamFile, numparam, ParamArray, mTotalResidual, StateArray, numstate);
    // Reading the file back makes the arrays hold what was stored in it, any rounding by its
    // number format included, so the run and the file agree from the start.
    ReadParamFile(mWorkingParamFile, numparam, ParamArray, mTotalResidual, StateArray, numstate);
}

void CalibrationRun::intializeStates()
{
    mStartStates = StateArray;
    for (const int t : mTreatmentList) {
        TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
        // treatment.States was filled while the batch was read, before the parameter file set the
        // values. Only name, units, symbol and value are taken over here, so that the reset and
        // hold selections of its batch line stay.
        for (int j = 1; j <= ModelDef.numstate; ++j) {
            Tstatevariable& state = treatment.States[j];
            state.name = StateArray[j].name;
            state.units = StateArray[j].units;
            state.symbol = StateArray[j].symbol;
            state.value = StateArray[j].value;
            treatment.Previous.values[static_cast<std::size_t>(j)] = StateArray[j].value;
        }
        treatment.Current = treatment.Previous;
        // Time 0 marks that there is no measurement before the first one, so its slope comes out
        // as 0.
        treatment.Previous.Time = 0.0;
        treatment.Drivers = DriverArray;
    }
}

bool CalibrationRun::getNextTimeStartStop(double time)
{
    StartTime = time;
    double next = std::numeric_limits<double>::infinity();
    for (const int t : mTreatmentList) {
        const TMeasurementStore& store = mMeasured[static_cast<std::size_t>(t)];
        // The first later record is taken as the nearest, which relies on records in ascending
        // time.
        for (int r = 1; r <= store.MeasCount(); ++r) {
            if (store.record(r).Time > time) {
                next = std::min<double>(next, store.record(r).Time);
                break;
            }
        }
    }
    // A treatment without a later measurement takes no part; with none left the pass is over.
    if (std::isinf(next))
        return false;
    // The segment runs on to the end of the year of the nearest measurement, so treatments
    // measured later in that year are in it too. With next measurements at 120 and 150, the year's
    // end is worked out from 120.
    StopTime = CalculateEndofYear(next);
    return true;
}

bool CalibrationRun::runSegment(RunFeedback& feedback, CalibrationObserver& observer)
{
    bool anyRun = false;
    for (const int t : mTreatmentList) {
        const TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
        TMeasurementStore& store = mMeasured[static_cast<std::size_t>(t)];
        // The measurement test comes first and moves CurMeas, which treatmentStep relies on. A
        // treatment that stops before the segment's end sits it out: with Stop 300 and StopTime
        // 365 it is not run.
        if (MeasurementFound(store, StartTime, StopTime) && treatment.Stop >= StopTime) {
            treatmentStep(t, feedback, observer);
            anyRun = true;
        }
        feedback.yield();
        // Cancel is looked at between treatments only, so it never leaves a step half done.
        if (feedback.cancelRequested())
            return false;
    }
    // Without a run the time would not move and the segment would come again for ever.
    if (!anyRun)
        throw std::runtime_error("No treatment can be run over the segment from " + G15(StartTime).str() + " to "
                                 + G15(StopTime).str()
                                 + ": each treatment measured in it stops before the segment's end.");
    return true;
}

void CalibrationRun::treatmentStep(int t, RunFeedback& feedback, CalibrationObserver& observer)
{
    TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
    // Copied because the run works on the globals; the messages, the copy and the holdings below
    // need the segment's own limits.
    const double segmentStart = StartTime;
    const double segmentStop = StopTime;
    // This must come before OutputFile is handed to the runner, as it settles whether the run
    // writes to the treatment's own file or to a temporary one.
    mOutput.PrepareOutput(mBatchFolder, t, treatment);

    // The treatment's states, drivers, files and options become the runner's.
    StateArray = treatment.States;
    DriverArray = treatment.Drivers;
    DriverFileName = treatment.DriverFile;
    OutputFileName = treatment.OutputFile;
    CurrentOptions = treatment.Options;
    TreatmentRunFeedback runFeedback(feedback);
    noteWritten(treatment.OutputFile);
    // The model's faults say where in the equations; the calibration adds which run, when, and
    // the update that may have led to it.
    try {
        mController.run(runFeedback);
    } catch (const EFileError&) {
        throw; // it names its file already
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(runFailureContext(error.what(), t, segmentStart, segmentStop));
    }
    // The treatment's next segment goes on from the states and drivers this run ended with.
    treatment.States = StateArray;
    treatment.Drivers = DriverArray;
    treatment.Options = CurrentOptions;
    // A redirected run has written only to the temporary file so far; its own file is noted after
    // CopyOutput, so breakOff never reports a copy that was not made.
    if (!treatment.Redirected)
        mOwnOutputHoldings[static_cast<std::size_t>(t)] = {mPass, segmentStop};

    getSimResults(t, observer);
    // Needs the simulated values getSimResults has just put into treatment.Current.
    const int signChanged = calculateNewParameters(t);
    mLastUpdate = {t, CurrentTime, mUpdates};
    mLog->WriteCalLine(t, mSet->CalSet, CurrentTime);
    observer.parametersUpdated({t, CurrentTime, mUpdates});
    // The log and the observer get the update first, so the change of sign that ends the run can
    // be seen in both.
    if (signChanged != 0)
        throw std::runtime_error("Parameter, " + ParamArray[signChanged].symbol + ", changed sign. Run aborted.");
    // A treatment's own end of run is its own stop time, which may come before the calibration's.
    if (treatment.Redirected) {
        mOutput.CopyOutput(treatment, *mCells, treatment.Stop, segmentStart, segmentStop);
        noteWritten(treatment.UserOutputFile);
        mOwnOutputHoldings[static_cast<std::size_t>(t)] = {mPass, segmentStop};
    }
    prepareTrtforNextTimeLoop(treatment);
}

std::string CalibrationRun::runFailureContext(std::string_view message, int t, double segmentStart,
                                             double segmentStop) const
{
    std::string context = runFailureReport(message, mController.stoppedAt(),
                                           "treatment " + std::to_string(t) + " from time " + G15(segmentStart).str()
                                               + " to " + G15(segmentStop).str());
    if (mLastUpdate.parameters.empty())
        return context;
    context += " The update before it, of treatment " + std::to_string(mLastUpdate.treatment) + " at time "
               + G15(mLastUpdate.time).str() + ", set";
    for (const ParameterValue& update : mLastUpdate.parameters) {
        const Tparamvariable& parameter = ParamArray[update.paramIndex];
        context += " " + parameter.symbol + " (" + parameter.name + ") to " + G15(update.value).str() + ",";
    }
    // Each parameter ends with a comma, so the last comma becomes the full stop: "to 0.5, ... to
    // 2," ends as "to 2."
    context.back() = '.';
    return context;
}

void CalibrationRun::getSimResults(int t, CalibrationObserver& observer)
{
    TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
    const TMeasurementStore& store = mMeasured[static_cast<std::size_t>(t)];
    const TMeasRecord& measured = store.record(store.CurMeas);
    mCells->load(treatment.OutputFile);
    // The measurement's time, not the segment's end, goes with the values below and enters the
    // slope.
    treatment.Current.Time = measured.Time;
    const long row = FindTimeRow(*mCells, measured.Time);
    if (row < 0)
        throw std::runtime_error("The output file " + treatment.OutputFile + " holds no line for day "
                                 + std::to_string(measured.Time) + ", the measurement of treatment "
                                 + std::to_string(t) + ".");
    mComparisons.clear();
    for (int k = 1; k <= measured.count; ++k) {
        const int s = measured.StateIndex[static_cast<std::size_t>(k)];
        const std::size_t column = FindNameColumn(*mCells, StateArray[s].name);
        if (column == 0)
            throw std::runtime_error("The output holds no column for the state variable " + StateArray[s].symbol
                                     + " (" + StateArray[s].name + ").");
        const double simulated = mCells->shownValue(static_cast<std::size_t>(row), column);
        treatment.Current.values[static_cast<std::size_t>(s)] = simulated;
        mComparisons.push_back({s, simulated, measured.value(s), mCells->fileValue(static_cast<std::size_t>(row), column)});
    }
    observer.segmentCompared({t, StartTime, StopTime, measured.Time, mComparisons});
}

// Applies the update rule to the treatment's entries in list order. Returns the catalogue index of
// the first parameter that changed sign, or 0 when none did; on such a change the entries after it
// are left alone, and mUpdates ends with the value that changed sign.
int CalibrationRun::calculateNewParameters(int t)
{
    for (int i = 1; i <= ModelDef.numparam; ++i)
        mParamsOnEntry[static_cast<std::size_t>(i)] = ParamArray[i].value;
    const TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
    const TMeasurementStore& store = mMeasured[static_cast<std::size_t>(t)];
    const TMeasRecord& measured = store.record(store.CurMeas);
    mUpdates.clear();
    for (const int e : treatment.EntryList) {
        TCalSetEntry& entry = mSet->CalSet[e];
        const auto s = static_cast<std::size_t>(entry.StateIndex);
        const double simulated = treatment.Current.values[s];
        const TreatmentSnapshot& previous = treatment.Previous;
        // The slope is the simulated change per unit of time since the treatment's measurement
        // before: from 10 at time 100 to 16 at time 130 it is 6 / 30 = 0.2.
        const double slope = previous.Time != 0.0
                                 ? (simulated - previous.values[s]) / (treatment.Current.Time - previous.Time)
                                 : 0.0;
        // A measured 0, or a state this day's line does not list, means no measurement.
        const double m = measured.holds(entry.StateIndex) ? measured.value(entry.StateIndex) : 0.0;
        entry.LastChange = parameterChange(simulated, m, entry.Alpha, entry.Beta, slope);
        Tparamvariable& parameter = ParamArray[entry.ParamIndex];
        // When two entries change the same parameter, 2.0 with changes 0.5 and -3.0 goes to 2.5
        // and then to -0.5, and -0.5 is held against 2.0, not 2.5.
        parameter.value += entry.LastChange;
        mUpdates.push_back({e, entry.ParamIndex, parameter.value, entry.LastChange});
        // The entries of one treatment add up, but each is tested against the value on entry.
        if (changedSign(mParamsOnEntry[static_cast<std::size_t>(entry.ParamIndex)], parameter.value))
            return entry.ParamIndex;
    }
    return 0;
}

void CalibrationRun::prepareTrtforNextTimeLoop(TTreatment& treatment) const
{
    // The values and time just compared become the base of the next slope; getSimResults then
    // overwrites Current state by state.
    treatment.Previous = treatment.Current;
    treatment.Options.StepCounter = DefaultOptions.StepCounter;
    // The reset selection acts at every segment's end, back to the pass's initial values.
    if (!treatment.Options.ResetStates)
        return;
    for (int j = 1; j <= ModelDef.numstate; ++j) {
        if (treatment.States[j].reset)
            treatment.States[j].value = mStartStates[j].value;
    }
}

void CalibrationRun::preparetoRepeat()
{
    const int numstate = ModelDef.numstate;
    // The start values go into StateArray before the file is written, so the file pairs the new
    // parameters with the initial states and not with those the last run ended in.
    for (int j = 1; j <= numstate; ++j)
        StateArray[j].value = mStartStates[j].value;
    WriteParamFile(mWorkingParamFile, ModelDef.numparam, ParamArray, mTotalResidual, StateArray, numstate);
    StartTime = mInitialTime;
    CurrentTime = mInitialTime;
    for (const int t : mTreatmentList) {
        TTreatment& treatment = mTreatments[static_cast<std::size_t>(t)];
        // Back to the first record, since MeasurementFound never looks behind the current one.
        mMeasured[static_cast<std::size_t>(t)].CurMeas = 1;
        // Without this the first slope of the new pass would be taken against the last measurement
        // of the old one.
        treatment.Previous.Time = 0.0;
        for (int j = 1; j <= numstate; ++j)
            treatment.States[j].value = mStartStates[j].value;
        TreatmentOutput::restoreOwnOutput(treatment);
    }
}

void CalibrationRun::reportProgress(RunFeedback& feedback) const
{
    // StopTime is the end of the segment just run or, after preparetoRepeat, that of the next
    // pass's first segment, which moves the progress back.
    feedback.progress(calibrationProgress(StopTime, mInitialTime, mFinalTime));
}

void CalibrationRun::finish()
{
    // Does for a pass broken off what runPass does after a complete one; the list may be empty
    // when the preparation failed early.
    for (const int t : mTreatmentList)
        TreatmentOutput::EndPass(mTreatments[static_cast<std::size_t>(t)]);
    mOutput.closeCopyFile();
    if (!mLog)
        return;
    // Taken out of mLog first, so that mLog is empty even when closing throws, and breakOff finds
    // no log in a later run that is refused early.
    std::unique_ptr<CalibrationLog> log = std::move(mLog);
    log->CloseCalLog();
}

} // namespace kestrin
