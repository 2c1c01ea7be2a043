// SPDX-License-Identifier: GPL-3.0-or-later
// The New Ensemble dialog: from the parameter and driver files and run options in force, the
// user ticks the parameters to vary with their ranges, chooses the method and its size, the
// measures and series to keep, a folder and a seed; Create writes the same folder as
// ostrel-ensemble create, and Run runs its members on the machine's cores.
#pragma once

#include "ui/ensemble/EnsembleChoices.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace kestrin {

class DialogService;
class EnsembleParameterModel;
class EnsembleRunner;
class MeasuresAndSeriesPanel;
class ParameterFindBox;
class TFmEnsembleRun;

class TDlgNewEnsemble final : public QDialog {
    Q_OBJECT
public:
    // The catalogue must be built.
    TDlgNewEnsemble(DialogService& dialogs, QWidget* parent = nullptr);
    ~TDlgNewEnsemble() override;

    // Takes the files and run options in force: the choices made before are kept while they
    // are the same. False, after saying why, when the parameter file cannot be read.
    bool prepare();
    // Prepares and opens the dialog modally.
    int showDialog();

    EnsembleChoices& choices() { return *mChoices; }
    EnsembleParameterModel& parameterModel() { return *mModel; }

    // Writes the folder; false, after saying why, when the choices or the folder are refused.
    bool BtnCreateClick();
    // Runs the created folder's missing members in a progress window; false when it cannot start.
    bool BtnRunClick();
    void BtnCreateAndRunClick();
    void BtnLoadRangesClick();
    void BtnSaveRangesClick();
    void BtnBrowseClick();
    // Selects the next parameter whose symbol or name is or holds `text`; false when none does.
    bool findParameter(const QString& text);

    // The program that runs the members and the workers it runs them on; ostrel-ensemble
    // beside this program on every core by default.
    void setEnsembleProgram(const QString& program, int jobs);
    // The window of the last run started, while it is open.
    TFmEnsembleRun* runWindow() const;
    EnsembleRunner* runner() const { return mRunner.get(); }

signals:
    // A run of the folder's members ended, by itself, cancelled or failed: its results, and
    // any from before, are there to look at.
    void ensembleReady(const QString& folder);

private:
    QWidget* buildParameters();
    QWidget* buildMethod();
    QWidget* buildFolder();
    // The method's and the measures' controls into the choices, and the number of runs shown.
    void takeControls();
    void showChoices();
    void showRuns();
    void showMethodSizes();

    DialogService& mDialogs;
    std::unique_ptr<EnsembleChoices> mChoices;
    // What the choices were made from, to keep them while it stays the same.
    struct Origin {
        std::string paramFile;
        std::string driverFile;
        std::vector<double> values;
        std::vector<std::string> runOptions;
        bool operator==(const Origin&) const = default;
    };
    std::optional<Origin> mOrigin;
    std::string mCreatedFolder;
    QString mProgram;
    int mJobs;

    EnsembleParameterModel* mModel = nullptr;
    QTableView* mGrid = nullptr;
    ParameterFindBox* mFindBox = nullptr;
    QLabel* mLblFiles = nullptr;
    QLabel* mLblTicked = nullptr;
    QComboBox* mCbMethod = nullptr;
    QSpinBox* mSeBaseSamples = nullptr;
    QCheckBox* mCbSecondOrder = nullptr;
    QSpinBox* mSeTrajectories = nullptr;
    QSpinBox* mSeLevels = nullptr;
    QSpinBox* mSeSize = nullptr;
    QLabel* mLblRuns = nullptr;
    MeasuresAndSeriesPanel* mOutputs = nullptr;
    QLineEdit* mEdFolder = nullptr;
    QSpinBox* mSeSeed = nullptr;
    QPushButton* mBtnRun = nullptr;
    QLabel* mLblStatus = nullptr;
    std::unique_ptr<EnsembleRunner> mRunner;
    QPointer<TFmEnsembleRun> mRunWindow;
};

} // namespace kestrin
