// SPDX-License-Identifier: GPL-3.0-or-later
// The error window of interactive runs.
#include "ui/runner/TFmTrouble.h"

#include "files/MessageService.h"
#include "ui/runner/TroublePicture.h"
#include "ui/shared/OpenerCentring.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kestrin {

// Shows an error text in a read-only box under a picture that answers a click with a message of
// its own. The window can be used again: showError replaces the old text and returns only when the
// user has closed it, and errorText gives back what is shown.
TFmTrouble::TFmTrouble(QWidget* parent) : QDialog(parent), mMmError(new QPlainTextEdit(this))
{
    setObjectName("TFmTrouble");
    new OpenerCentring(*this);
    setWindowTitle("Error");
    auto* picture = new TroublePicture(this);
    connect(picture, &TroublePicture::clicked, this, [] {
        messageService().showMessage(MessageKind::Confirmation, "Take a break, go get a snack.", MessageButtons::Ok);
    });

    auto* invitation = new QLabel("Having trouble \nparameterizing?\nClick the icon on the left.", this);
    QFont big = invitation->font();
    big.setPixelSize(16);
    invitation->setFont(big);

    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    mMmError->setObjectName("MmError");
    mMmError->setReadOnly(true);
    QPalette palette = mMmError->palette();
    // Base is the background of a text box; the button colour makes it look like one that cannot
    // be edited.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    mMmError->setPalette(palette);

    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(invitation, 0, 1, Qt::AlignTop);
    layout->addWidget(ok, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->addWidget(mMmError, 2, 0, 1, 2);
    // When the window is enlarged, the extra height goes to the message alone.
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);
    resize(460, 320);
}

void TFmTrouble::showError(const QString& message)
{
    // appendPlainText adds to what is there, so without this an earlier error would remain above
    // the new one.
    mMmError->clear();
    mMmError->appendPlainText(message);
    exec();
}

QString TFmTrouble::errorText() const
{
    return mMmError->toPlainText();
}

} // namespace kestrin
