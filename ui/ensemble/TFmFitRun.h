// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of a sampler's fit: the generation reached of those asked for, the
// acceptance rate and the largest R-hat so far, and Cancel, which stops after the evaluations in
// progress and keeps every generation done.
#pragma once

#include "ui/ensemble/RunProgressDialog.h"

class QLabel;
class QProgressBar;

namespace kestrin {

class FitRunner;

class TFmFitRun final : public RunProgressDialog {
    Q_OBJECT
public:
    // Shows the runner's progress; the runner must outlive the window's use of it.
    TFmFitRun(FitRunner& runner, QWidget* parent = nullptr);

    // What the figures say: "Generation 12 of 2000", "23.4 %", "1.52".
    QString generationText() const;
    QString acceptanceText() const;
    QString rhatText() const;

protected:
    void cancelRun() override;

private:
    void showProgress();
    void showEnd(bool completed, const QString& message);

    FitRunner& mRunner;
    QLabel* mLblGeneration;
    QLabel* mLblAcceptance;
    QLabel* mLblRhat;
    QProgressBar* mPbGenerations;
};

} // namespace kestrin
