// SPDX-License-Identifier: GPL-3.0-or-later
// What the progress windows of runs in another process share: the status line, and the Cancel
// button that stops the run after the work in progress and becomes Close once the run ended;
// Escape and the title bar cancel as the button does.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kestrin {

class RunProgressDialog : public QDialog {
    Q_OBJECT
public:
    // "&Cancel" while the run goes on, "&Close" when it ended.
    void BtnCancelClick();
    QString statusText() const;

protected:
    // `stoppingText` is the status once Cancel is pressed, until the run has stopped.
    RunProgressDialog(QString stoppingText, QWidget* parent);

    void reject() override;
    // Asks the run to stop after the work in progress.
    virtual void cancelRun() = 0;
    // The run ended: `message` in the status line, and Close in place of Cancel.
    void showEnded(const QString& message);
    bool ended() const { return mEnded; }

    QLabel& statusLabel() { return *mLblStatus; }
    QPushButton& cancelButton() { return *mBtnCancel; }

private:
    QString mStoppingText;
    QLabel* mLblStatus;
    QPushButton* mBtnCancel;
    bool mEnded = false;
};

} // namespace kestrin
