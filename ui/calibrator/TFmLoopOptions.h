// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration loop options: one pass, or passes repeated until the largest relative
// parameter change of a pass falls below a criterion given in percent. Not modal.
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QRadioButton;

namespace kestrin {

struct LoopChoice {
    bool loopContinuously = false;
    double stopCriterion = 1.0; // a fraction; the dialog shows it in percent
    int maxPasses = 0;          // the loop ends after this many passes; 0: no limit
};

class TFmLoopOptions final : public QDialog {
    Q_OBJECT
public:
    explicit TFmLoopOptions(QWidget* parent = nullptr);

    // Where the dialog reads the choice in force when it shows, and where OK hands the new
    // one.
    void attachCalibrator(std::function<LoopChoice()> current, std::function<void(const LoopChoice&)> confirm);

    void BtnOKClick();
    void BtnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    std::function<LoopChoice()> mCurrent;
    std::function<void(const LoopChoice&)> mConfirm;
    QRadioButton* mRbRunCalOnce;
    QRadioButton* mRbRunCalCont;
    QLineEdit* mEdStopCriteria;
    QLineEdit* mEdMaxPasses;
};

} // namespace kestrin
