// SPDX-License-Identifier: GPL-3.0-or-later
// The With Uncertainty dialog: from the batch and measured-data files the calibrator has open,
// the user chooses the priors (a ranges file, or the calibration set's parameters within 50 %
// of their values), each measured state's error, the chains, generations and seed, and a folder;
// OK writes the same folder as ostrel-ensemble create, which the calibrator then runs.
#pragma once

#include "calibrator/CalibrationSet.h"
#include "ensemble/FitFolder.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kestrin {

class DialogService;

// The files and set the fit starts from.
struct WithUncertaintyInputs {
    std::string batchFile;
    std::string measuredFile;
    CalibrationSet set;
};

class TDlgWithUncertainty final : public QDialog {
    Q_OBJECT
public:
    // The catalogue must be built.
    explicit TDlgWithUncertainty(DialogService& dialogs, QWidget* parent = nullptr);

    // Takes the files and the set, listing the states they measure; the choices made before are
    // kept. False, after saying why, when the files do not read.
    bool prepare(const WithUncertaintyInputs& inputs);

    // Checks the choices, then writes the folder and accepts; false, after saying why, when a
    // choice or the folder is refused, with nothing written.
    bool BtnOkClick();
    void BtnRangesFileClick();
    void BtnBrowseClick();

    // The request OK writes, its set-up as ostrel-ensemble create takes it; throws
    // std::invalid_argument or std::runtime_error with the reason for a choice refused.
    FitRequest request() const;
    // The folder OK wrote.
    const QString& createdFolder() const { return mCreatedFolder; }
    // The measured states the error rows are for.
    const std::vector<std::string>& states() const { return mStates; }

    // The fraction either side of each value the calibration set's ranges start from.
    static constexpr double kSetRangeFraction = 0.5;

signals:
    void created(const QString& folder);

private:
    QWidget* buildPriors();
    QWidget* buildErrors();
    QWidget* buildSampler();
    QWidget* buildFolder();
    void showErrorRows();

    DialogService& mDialogs;
    WithUncertaintyInputs mInputs;
    std::vector<std::string> mStates;
    QString mCreatedFolder;

    QLabel* mLblFiles = nullptr;
    QRadioButton* mRbSetRanges = nullptr;
    QRadioButton* mRbRangesFile = nullptr;
    QLineEdit* mEdRangesFile = nullptr;
    QFormLayout* mErrorRows = nullptr;
    struct ErrorRow {
        std::string state;
        QComboBox* kind;
        QLineEdit* amount;
    };
    std::vector<ErrorRow> mErrors;
    QSpinBox* mSeChains = nullptr;
    QSpinBox* mSeGenerations = nullptr;
    QCheckBox* mCbUntilRhat = nullptr;
    QDoubleSpinBox* mSeUntilRhat = nullptr;
    QSpinBox* mSeSeed = nullptr;
    QLineEdit* mEdFolder = nullptr;
};

} // namespace kestrin
