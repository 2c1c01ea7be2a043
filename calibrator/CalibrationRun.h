// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration run: the treatments of a batch file simulated segment by segment, simulated
// against measured values after each segment, the paired parameters moved at once, and whole
// passes repeated in the continuous loop mode until the changes fall below the criterion.
#pragma once

#include "calibrator/CalibrationObserver.h"
#include "calibrator/CalibrationSet.h"
#include "calibrator/MeasuredData.h"
#include "calibrator/PassOutputKeeper.h"
#include "calibrator/Treatment.h"
#include "calibrator/TreatmentOutput.h"
#include "engine/RunController.h"
#include "engine/RunFeedback.h"
#include "files/FileRoles.h"
#include "files/OutputCells.h"
#include "model/stypes.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct CalibrationFiles {
    std::string batchFile;         // the treatments; the run's own files go into its folder
    std::string measuredFile;      // the measured data
    std::string logFile;           // the calibration log, replaced by the run
    std::string calSetFile{};      // where the calibration set was read from, when from a file
    std::string savedParamsFile{}; // where the caller saves the parameters reached, if anywhere
};

struct CalibrationOptions {
    bool briefOutput = true;       // treatments' own output files keep the last segment only
    bool loopContinuously = false; // repeat passes until the stop test is met
    double stopCriterion = 1.0;    // largest relative change that ends the loop, a fraction
    int maxPasses = 0;             // in the loop mode, end after this many passes; 0: no limit
};

struct CalibrationResult {
    int passes = 0;         // passes completed
    double maxChange = 0.0; // the stop test's figure of the last pass completed
    bool cancelled = false;
};

class CalibrationLog;

class CalibrationRun {
public:
    CalibrationRun();
    ~CalibrationRun();

    // Runs the calibration with the valid entries of `set` (their indices resolved, see
    // CalibrationSet::resolveSymbols), moving the parameters in ParamArray and writing each
    // entry's LastChange. Progress (0 to 100 over the time span) and cancel go through
    // `feedback`, looked at after each treatment step; every update goes to `observer`.
    // However the run ends, the log and every output file are closed and complete; an error
    // is then thrown on (EFileError for bad input, EFileConflict for an output that is one of
    // the inputs, std::runtime_error with the calibrator's message otherwise) and the
    // parameters keep the changes already made.
    CalibrationResult run(const CalibrationFiles& files, const CalibrationOptions& options, CalibrationSet& set,
                          RunFeedback& feedback, CalibrationObserver& observer);

    // Whether the last run got past reading and checking its inputs (the batch file, the measured
    // data, the batch's parameter file and how they fit the calibration set). An error thrown
    // before that refuses the inputs: nothing has been simulated or written then.
    bool inputsAccepted() const { return mInputsAccepted; }

    // The initial states of every pass (those of the batch's parameter file) and the total
    // residual read from it, with which the parameters reached can be saved.
    const statearray& startStates() const { return mStartStates; }
    double totalResidual() const { return mTotalResidual; }

    // The parameter file the run works from, beside the batch file; rewritten with the
    // parameters reached before every repeat pass.
    const std::string& workingParamFile() const { return mWorkingParamFile; }

    // What the files hold after the last run was cancelled or failed in the middle of a pass, a
    // sentence each; empty when it completed or was refused. A cancel puts the parameters and
    // the treatments' own output files back as the last complete pass left them (as the working
    // parameter file holds them); an error leaves the parameters and the files as it found
    // them. Either way the log marks where the unfinished pass begins.
    const std::vector<std::string>& brokenOffNotes() const { return mBrokenOffNotes; }

    // Every file the last run wrote, in the order it first wrote them: the working parameter
    // file, the log, and the treatments' output files, temporary ones included.
    const std::vector<std::string>& filesWritten() const { return mFilesWritten; }

private:
    void noteWritten(const std::string& file);
    void prepare(const CalibrationFiles& files);
    void readEntireBatchFile(const std::string& batchFile, FileRoles& roles);
    void refuseDriverFilesThatCannotBeRun() const;
    void checkforMeasurements() const;
    void checkforRunInfo() const;
    void calculateCalSetTreatGroup();
    void getInitialFinalTime();
    void refuseOutputsThatCannotFit() const;
    void readParameters(const std::string& batchParamFile);
    void intializeStates();

    void startPass(int pass);
    void breakOff(bool cancelled) noexcept;
    bool runPass(int pass, RunFeedback& feedback, CalibrationObserver& observer, CalibrationResult& result);
    bool getNextTimeStartStop(double time);
    bool runSegment(RunFeedback& feedback, CalibrationObserver& observer);
    void treatmentStep(int t, RunFeedback& feedback, CalibrationObserver& observer);
    void getSimResults(int t, CalibrationObserver& observer);
    int calculateNewParameters(int t); // the parameter whose sign changed, or 0
    void prepareTrtforNextTimeLoop(TTreatment& treatment) const;
    void preparetoRepeat();
    void reportProgress(RunFeedback& feedback) const;
    // The message of a treatment's failed run with where it failed and which update came before it.
    std::string runFailureContext(std::string_view message, int t, double segmentStart, double segmentStop) const;
    void finish();

    CalibrationSet* mSet = nullptr;
    CalibrationOptions mOptions;
    std::string mBatchFolder;
    std::string mWorkingParamFile;
    std::string mBatchParamFile; // the last batch line's
    std::array<double, MaxParams + 1> mParamsOnEntry{}; // ParamArray's values as an update starts
    std::vector<TTreatment> mTreatments; // numbered from 1
    MeasurementStores mMeasured;
    std::vector<int> mTreatmentList;                        // treatment numbers in batch-line order
    double mInitialTime = 0.0;
    double mFinalTime = 0.0;
    double mTotalResidual = 0.0;
    bool mInputsAccepted = false;
    statearray mStartStates;
    std::unique_ptr<CalibrationLog> mLog;
    TreatmentOutput mOutput;
    RunController mController; // every treatment's runs, so a step builds nothing anew
    std::optional<OutputCells> mCells; // the treatment output read back, as the table shows it
    std::vector<StateComparison> mComparisons;
    std::vector<ParameterValue> mUpdates;
    std::vector<std::string> mFilesWritten;
    // The treatments' own output files, which a cancel puts back as the last complete pass left them.
    std::vector<std::string> mOwnOutputFiles;
    PassOutputKeeper mKeptOutputs;
    std::array<double, MaxParams + 1> mParamsAtPassStart{};
    int mPass = 0; // the pass in progress
    struct OwnOutputHolding {
        int pass = 0; // 0: as before the calibration
        double until = 0.0;
    };
    std::array<OwnOutputHolding, MaxTreatments + 1> mOwnOutputHoldings{}; // what each treatment's own file holds
    std::vector<std::string> mBrokenOffNotes;
    struct LastUpdate {
        int treatment = 0;
        double time = 0.0;
        std::vector<ParameterValue> parameters;
    } mLastUpdate; // the latest update, which a failing run may owe its values to
};

} // namespace kestrin
