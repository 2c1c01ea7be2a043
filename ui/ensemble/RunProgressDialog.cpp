// SPDX-License-Identifier: GPL-3.0-or-later
// The progress windows' status line and Cancel button.
#include "ui/ensemble/RunProgressDialog.h"

#include <QLabel>
#include <QPushButton>

namespace kestrin {

// Leads one button through a run: the first press asks for the stop and disables it, showEnded
// turns it into Close, and the next press closes the dialog. A subclass supplies cancelRun and
// must call showEnded when its run ends, or the dialog stays open.
RunProgressDialog::RunProgressDialog(QString stoppingText, QWidget* parent)
    : QDialog(parent), mStoppingText(std::move(stoppingText)), mLblStatus(new QLabel(this)),
      mBtnCancel(new QPushButton("&Cancel", this))
{
    mLblStatus->setObjectName("LblStatus");
    mLblStatus->setWordWrap(true);
    mBtnCancel->setObjectName("BtnCancel");
    connect(mBtnCancel, &QPushButton::clicked, this, &RunProgressDialog::BtnCancelClick);
}

void RunProgressDialog::showEnded(const QString& message)
{
    mEnded = true;
    mLblStatus->setText(message);
    mBtnCancel->setText("&Close");
    mBtnCancel->setEnabled(true);
    mBtnCancel->setToolTip({});
}

void RunProgressDialog::BtnCancelClick()
{
    if (mEnded) {
        accept();
        return;
    }
    // Status and button change before cancelRun, so a showEnded called from within it has the last
    // word.
    mLblStatus->setText(mStoppingText);
    mBtnCancel->setEnabled(false);
    cancelRun();
}

void RunProgressDialog::reject()
{
    // QDialog's own reject is not called, so Escape cannot hide the dialog while the run goes on.
    BtnCancelClick();
}

QString RunProgressDialog::statusText() const
{
    return mLblStatus->text();
}

} // namespace kestrin
