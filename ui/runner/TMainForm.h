// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's main window: names the parameter, driver and output files, takes the start and
// stop times, runs the model and opens the other windows.
#pragma once

#include "engine/DriverCoverage.h"
#include "engine/RunController.h"

#include <QMainWindow>
#include <QPointer>

#include <filesystem>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kestrin {

class DialogService;
class EnsembleOpener;
struct RunOutcome;
struct RunSetting;
class StateSource;
class GradientPanel;
class OutputDisplay;
class TDataForm;
class TDlgReload;
class TFmAbout;
class TFmNote;
class TFmOptions;
class TFmParameter;
class TFmProgress;
class TFmTrouble;

// The windows the main window opens; all are created after it, since it builds the catalogue.
struct MainFormPartners {
    TFmOptions* options = nullptr;
    TDlgReload* reload = nullptr;
    OutputDisplay* display = nullptr;
    TFmAbout* about = nullptr;
    TFmTrouble* trouble = nullptr;
    TFmProgress* progress = nullptr;
    TFmParameter* parameters = nullptr;
    TDataForm* stateGrid = nullptr;
    TFmNote* note = nullptr;
    EnsembleOpener* ensembles = nullptr;
};

class TMainForm final : public QMainWindow {
    Q_OBJECT
public:
    // Builds the model catalogue (FormCreate).
    explicit TMainForm(DialogService& dialogs);
    ~TMainForm() override;

    void attachPartners(const MainFormPartners& partners);

    // Where a file command takes its name from: the box beside it or a file dialog.
    enum class NameSource { Box, Dialog };

    void ChooseParamFile(NameSource source);
    void ChooseDriver(NameSource source);
    void ChooseOutputFile(NameSource source);
    // The files named on the command line, taken as if typed into their boxes (an empty name
    // leaves its box alone); the stop time becomes the time of the driver file's last record.
    void openFiles(const std::string& paramFile, const std::string& driverFile, const std::string& outputFile);
    void MISaveParamClick();
    void MISaveAsParamClick();
    void MIExitClick();
    void MIEditParamClick();
    void MIEditStatesClick();
    void MIEditDrvClick();
    void MeStartTimeExit();
    void MeStopTimeExit();
    void DisplayOutput(bool tableMode);
    void MIViewOutFileClick();
    void MIOpenOptionsClick(QAction* item);
    void MINormalRunClick();
    void MIAutoChartClick();
    void MIAboutClick();
    void MIHelpClick();
    void BtnReloadClick();
    void MIOpenEnsembleClick();
    // Puts the values into the parameters named by their symbols as an edit in the parameter
    // editor does: marked changed against the file, and asked about before the program ends.
    // An unknown symbol, or a run in progress, is refused before any value is stored
    // (std::runtime_error).
    void applyParameterValues(const std::vector<std::string>& symbols, const std::vector<double>& values,
                              const QString& whose);
    // Performs one run; false when an error ended it (and was shown, when interactive).
    bool BtnRunClick();
    // A run is going on: the model's globals are its own until it ends.
    bool runInProgress() const { return mRunInProgress; }
    void UpdateMainForm();

    // Without interaction (the calibrator's runs), a run shows no window and passes its
    // error on, and choosing the named parameter file reads it again.
    void setInteractive(bool interactive) { mInteractive = interactive; }
    // Analysis > New Ensemble..., which the program's window set connects to its dialog.
    QAction& newEnsembleItem() { return *mMINewEnsemble; }
    // Files > Import Drivers... and Output > Export..., connected by the window set to theirs.
    QAction& importDriversItem() { return *mMIImportDrivers; }
    QAction& exportOutputItem() { return *mMIExportOutput; }
    // Names a driver file as if typed into its box (an imported one, for instance).
    void nameDriverFile(const std::string& fileName);
    // The parameter file's residual, which every read of the file sets.
    double& totalResidualStore() { return mTotalResidual; }

signals:
    // An interactive run ended without an error; its output file holds it.
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    RunSetting runSetting() const;
    // What the user should know of the driver file before the run; empty for nothing.
    std::string driverNote();
    // Shows where the states in memory come from, in this window and the state editor's caption.
    void showStateSource();
    RunOutcome outcomeOf(const RunSummary& summary, bool failed) const;
    void buildControls();
    void buildMenus();
    QAction* addItem(QMenu* menu, const char* caption, const char* name, void (TMainForm::*handler)());
    void onBoxLeft(QLineEdit* box, void (TMainForm::*handler)());
    void cancelRun();
    void enableWindows(bool enabled);
    // After a run: the window that had the keyboard gets it back, with its focused control.
    void takeKeyboardBack();
    // Asks to save unsaved parameter edits; true when the window may close.
    bool mayClose();
    // Asks before a file is created under a name typed into a box; true on Yes.
    bool agreesToCreate(const std::string& fileName, const char* question);
    // Says why a run cannot start (passes it on without interaction); always false.
    bool refuseRun(const std::string& reason);
    std::optional<std::string> askSaveParamFile();
    // Writes the parameter file. When the states in memory are a run's end, asks first whether
    // to write them or the parameter file's own initial states; false when the user cancels or
    // the write fails (the error is shown).
    bool saveParamFile(const std::string& fileName);

    DialogService& mDialogs;
    MainFormPartners mPartners;
    RunController mRunController;
    bool mInteractive = true;
    bool mRunInProgress = false;
    QPointer<QWidget> mFocusBeforeRun;
    double mTotalResidual = 0.0;
    std::unique_ptr<StateSource> mStateSource;
    struct DriverEnd {
        std::string fileName;
        std::filesystem::file_time_type changed;
        std::optional<DriverSpan> span;
    } mDriverEnd;

    GradientPanel* mBackground = nullptr;
    QLineEdit* mParamBox = nullptr;
    QLineEdit* mDriverBox = nullptr;
    QLineEdit* mOutputBox = nullptr;
    QLineEdit* mMEStartTime = nullptr;
    QLineEdit* mMEStopTime = nullptr;
    QLineEdit* mPresentBox = nullptr;
    QLabel* mLblDriverNote = nullptr;
    QLabel* mLblStatesFrom = nullptr;
    QPushButton* mBtnRun = nullptr;
    QPushButton* mBtnReload = nullptr;
    QAction* mMISaveParam = nullptr;
    QAction* mMIRun = nullptr;
    QAction* mMITimeSteps = nullptr;
    QAction* mMINormalRun = nullptr;
    QAction* mMISpecialRun = nullptr;
    QAction* mMIOutOptions = nullptr;
    QAction* mMIChart = nullptr;
    QAction* mMITable = nullptr;
    QAction* mMIAutoChart = nullptr;
    QAction* mMINewEnsemble = nullptr;
    QAction* mMIImportDrivers = nullptr;
    QAction* mMIExportOutput = nullptr;
};

} // namespace kestrin
