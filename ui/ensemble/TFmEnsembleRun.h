// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of an ensemble's run: members done and failed, members a second, time
// left, and Cancel, which stops after the members in progress and keeps every finished one.
#pragma once

#include "ui/ensemble/RunProgressDialog.h"

class QLabel;
class QProgressBar;

namespace kestrin {

class EnsembleRunner;

class TFmEnsembleRun final : public RunProgressDialog {
    Q_OBJECT
public:
    // Shows the runner's progress; the runner must outlive the window's use of it.
    TFmEnsembleRun(EnsembleRunner& runner, QWidget* parent = nullptr);

    // A duration for the window: "45 s", "12 min 5 s", "3 h 20 min".
    static QString durationText(double seconds);

protected:
    void cancelRun() override;

private:
    void showProgress();
    void showEnd(bool completed, const QString& message);

    EnsembleRunner& mRunner;
    QLabel* mLblDone;
    QLabel* mLblFailed;
    QLabel* mLblMissing;
    QLabel* mLblFailures;
    QLabel* mLblRate;
    QLabel* mLblLeft;
    QProgressBar* mPbMembers;
};

} // namespace kestrin
