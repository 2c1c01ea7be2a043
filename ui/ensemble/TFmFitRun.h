// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of a sampler's fit: the generation reached of those asked for, the
// acceptance rate and the largest R-hat so far, and Cancel, which stops after the evaluations in
// progress and keeps every generation done.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrin {

class FitRunner;

class TFmFitRun final : public QDialog {
    Q_OBJECT
public:
    // Shows the runner's progress; the runner must outlive the window's use of it.
    TFmFitRun(FitRunner& runner, QWidget* parent = nullptr);

    // "&Cancel" while it runs, "&Close" when it ended.
    void BtnCancelClick();

    QString statusText() const;
    // What the figures say: "Generation 12 of 2000", "23.4 %", "1.52".
    QString generationText() const;
    QString acceptanceText() const;
    QString rhatText() const;

protected:
    void reject() override; // Escape and the title bar cancel as the button does

private:
    void showProgress();
    void showEnd(bool completed, const QString& message);

    FitRunner& mRunner;
    QLabel* mLblGeneration;
    QLabel* mLblAcceptance;
    QLabel* mLblRhat;
    QLabel* mLblStatus;
    QProgressBar* mPbGenerations;
    QPushButton* mBtnCancel;
    bool mEnded = false;
};

} // namespace kestrin
