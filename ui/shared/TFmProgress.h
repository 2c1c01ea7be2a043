// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of an interactive run: a bar from the start to the stop time and a
// Cancel button. It is the run's feedback: it keeps the windows answering while the run goes.
#pragma once

#include "engine/RunFeedback.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrin {

class TFmProgress final : public QDialog, public RunFeedback {
    Q_OBJECT
public:
    explicit TFmProgress(QWidget* parent = nullptr);

    // Called when the user confirms Cancel; its owner decides what cancelling means.
    void setCancelHook(std::function<void()> hook) { mCancelHook = std::move(hook); }

    // Caption and the two ends of the bar; the bar starts at 0.
    void prepare(const QString& caption, const QString& begin, const QString& end);

    void progress(int percent) override;
    void yield() override;
    bool cancelRequested() override;

    // "&Cancel": asks whether to abort and, on Yes, calls the cancel hook; while the window is
    // hidden there is no run to abort and it does nothing.
    void BtnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override; // Escape does not close the window while the run goes on
    bool event(QEvent* event) override;

private:
    // The window that had the keyboard when the run began, if it is still shown.
    QWidget* keyboardOwner() const;
    void giveKeyboardBack();

    QLabel* mLblBegin;
    QProgressBar* mPbRunStatus;
    QLabel* mLblEnd;
    QPushButton* mBtnCancel;
    std::function<void()> mCancelHook;
    QElapsedTimer mSinceEvents;
    QPointer<QWidget> mActiveBefore; // the window that had the keyboard when the run began
};

} // namespace kestrin
