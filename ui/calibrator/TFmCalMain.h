// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrator's main window: names the batch, measured-data and log files, builds the
// calibration set in a grid of one row per state variable, opens and saves sets, and runs the
// calibration with its progress window and history.
#pragma once

#include "calibrator/CalibrationGrid.h"
#include "calibrator/CalibrationSet.h"
#include "model/stypes.h"
#include "ui/calibrator/TFmLoopOptions.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;

namespace kestrin {

class CalibrationRun;
struct CalibrationResult;
class DialogService;
class EnsembleOpener;
class FitRunner;
class TDlgWithUncertainty;
class TFmFitRun;
class TFmAbout;
class TFmCalHistory;
class TFmProgress;
class TFmSimMeasured;
class TFrCalData;
class TMainForm;

// The windows the calibrator uses; all are created after it.
struct CalMainPartners {
    TMainForm* main = nullptr;
    TFmAbout* about = nullptr;
    TFmProgress* progress = nullptr;
    TFmLoopOptions* loopOptions = nullptr;
    TFmCalHistory* history = nullptr;
};

class TFmCalMain final : public QMainWindow {
    Q_OBJECT
public:
    // Builds the model catalogue, the symbol lists and the grid (FormCreate).
    explicit TFmCalMain(DialogService& dialogs);
    ~TFmCalMain() override;

    void attachPartners(const CalMainPartners& partners);
    // What opens the folder of a calibration with uncertainty once its run ends.
    void attachFitOpener(EnsembleOpener& opener) { mFitOpener = &opener; }
    // The program that runs the fit; ostrel-ensemble beside this program by default.
    void setEnsembleProgram(const QString& program) { mEnsembleProgram = program; }

    // Where a file command takes its name from: the edit beside it or a file dialog.
    enum class NameSource { Box, Dialog };

    void EdBatchFilecExit(NameSource source);
    void ChooseMeasFile(NameSource source);
    void ChooseOutputFile(NameSource source);
    void btnRunCalClick();
    void btnCloseCalClick();
    void RgOutputInfoClick();
    void MINoLoopClick();
    void MILoopContClick();
    void MIHistoryClick();
    void ChooseCalSetFile();
    // Opens the set into the grid, as the File menu does with the file chosen; a set that is
    // refused leaves the grid as it was.
    void openCalSetFile(const std::string& fileName);
    // Names the three files as typing them into their rows does; an empty name leaves its row alone.
    void nameFiles(const std::string& batchFile, const std::string& measuredFile, const std::string& logFile);
    // True when the set was saved.
    bool SaveCalSetFile();
    // Writes the parameters the last calibration reached, with the batch's initial states, under
    // a name the user chooses; true when they were saved.
    bool MISaveParamsAsClick();
    // Shows the treatments' measured states at the parameters reached, drawn anew; before a
    // calibration, at those it starts from.
    void MISimMeasuredClick();
    void About1Click();
    void MIHelpClick();
    // Calibration > With Uncertainty...: prepares the dialog and, when OK writes the folder, runs it.
    void MIWithUncertaintyClick();
    // Checks the files and the set and prepares the dialog; false, after saying why, when they
    // will not do.
    bool prepareWithUncertainty();
    // Runs the fit's folder in a progress window, then opens it; false when it cannot start.
    bool runWithUncertainty(const QString& folder);
    TDlgWithUncertainty* withUncertainty() const { return mWithUncertainty; }
    FitRunner* fitRunner() const { return mFitRunner.get(); }
    TFmFitRun* fitRunWindow() const;

    // The user's choices in the grid, handed to its bookkeeping, which the boxes then show.
    void UpdateTreatments(QComboBox* box);
    void UpdateStates(QComboBox* box);
    void UpdateParameters(QComboBox* box);
    void StoreAlphaBeta(QLineEdit* edit);
    void UpdateCalForm();

    const CalibrationSet& calibrationSet() const { return mGrid->set(); }
    const std::string& measFileName() const { return mMeasFileName; }
    const std::string& calOutputFileName() const { return mCalOutputFileName; }
    const std::string& calSetFileName() const { return mCalSetFileName; }
    bool briefOutput() const { return mBriefOutput; }
    LoopChoice loopChoice() const { return mLoop; }
    void setLoopChoice(const LoopChoice& choice);
    bool running() const { return mRunning; }
    TFmSimMeasured& simMeasured() { return *mSimMeasured; }
    // What the window says about the last calibration.
    QString runSummary() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void connectGrid();
    void showFileName(QLineEdit* edit, const std::string& name);
    QString dialogStartName(const std::string& name) const;
    // Makes every box show what the grid's bookkeeping offers and holds.
    void showGrid();
    void showMessages(const std::vector<std::string>& messages);
    // Tints the rows the run will not use and says why.
    void markIncompleteRows();
    // Asks before saving whether rows that cannot be saved may be left out; true to save.
    bool confirmRowsNotSaved();
    // Takes every gain edit whose text the grid does not hold yet, as leaving it would; false
    // when one is refused, which then has the focus.
    bool takePendingGains();
    // Says which of the file boxes is empty, if one is, the log's only when `logToo`; true when
    // all name a file.
    bool filesNamed(bool logToo = true);
    void enableForRun(bool enabled);
    // Shows the text in the summary box, grown to hold a table of statistics.
    void showSummary(const QString& text);
    int summaryHeight(int lines) const;
    // After a run: whether it left parameters a calibration reached, and what saving them needs.
    void noteParametersReached(bool reached, const CalibrationRun& run, const CalibrationResult& result);
    // Asks to save unsaved set edits and parameters reached; true when the window may close.
    bool mayClose();
    // Throws EFileConflict when saving the parameters reached would overwrite one of the
    // calibration's files.
    void refuseOverwritingInputs(const std::string& paramsFile) const;
    // Draws the Simulated and Measured view at the parameters reached, or at the batch's start.
    void refreshSimMeasured();
    // The user changed the set in the grid: closing asks first.
    void setEdited() { mSetEdited = true; }
    void reportRunFailure(const std::exception_ptr& failure);

    DialogService& mDialogs;
    CalMainPartners mPartners;

    std::string mMeasFileName;
    std::string mCalSetFileName;
    std::string mCalOutputFileName;
    std::string mLastFolder = "none";
    std::unique_ptr<CalibrationGrid> mGrid;
    // The item lists each state and parameter box was last filled with, by row.
    std::vector<std::uint64_t> mStateRevisions;
    std::vector<std::uint64_t> mParamRevisions;
    bool mBriefOutput = true;
    LoopChoice mLoop;
    bool mCancelCalibration = false;
    bool mRunning = false;
    // What saving the parameters reached needs, kept from the last calibration that reached any.
    bool mReached = false;
    statearray mReachedStartStates;
    double mReachedResidual = 0.0;
    bool mReachedUnsaved = false;
    bool mSetEdited = false;
    std::string mParamsFileName;

    QLineEdit* mEdBatchFilec = nullptr;
    QLineEdit* mEdMeasFile = nullptr;
    QLineEdit* mEdOutputFile = nullptr;
    QRadioButton* mBriefItem = nullptr;
    QPushButton* mBtnRunCal = nullptr;
    QPlainTextEdit* mMeRunSummary = nullptr;
    QSplitter* mSplitter = nullptr;
    QPushButton* mBtnCloseCal = nullptr;
    TFrCalData* mFrCalData = nullptr;
    QAction* mMINoLoop = nullptr;
    QAction* mMILoopCont = nullptr;
    QAction* mMISaveParamsAs = nullptr;
    QAction* mMISimMeasured = nullptr;
    TFmSimMeasured* mSimMeasured = nullptr;
    TDlgWithUncertainty* mWithUncertainty = nullptr;
    std::unique_ptr<FitRunner> mFitRunner;
    QPointer<TFmFitRun> mFitRunWindow;
    EnsembleOpener* mFitOpener = nullptr;
    QString mEnsembleProgram;
};

} // namespace kestrin
