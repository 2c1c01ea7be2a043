// SPDX-License-Identifier: GPL-3.0-or-later
// The about box.
#include "ui/shared/TFmAbout.h"

#include "ui/shared/OpenerCentring.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {

// Starts the contact text both in the constructor and in showModel, so the heading stays the same
// once a model is shown.
constexpr const char* kContactHeading = "For more information contact:";

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    // Scales the label's own font size rather than setting a fixed one: 10 points become 13.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

// The three labels arrive as children of the dialog; adding them to this panel's layout makes the
// panel their parent. The dialog keeps its pointers to them, so showApplication can still change
// their texts.
QWidget* shellPanel(QLabel* name, QLabel* version, QLabel* application, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(new QLabel("Made by the Ostrel developers", panel));
    layout->addWidget(application);
    layout->addSpacing(8);
    auto* contact = new QLabel("Questions and reports:\nthe Ostrel project's issue list", panel);
    layout->addWidget(contact);
    layout->addSpacing(8);
    auto* funding = new QLabel("Written as free software, without outside funding.", panel);
    funding->setWordWrap(true);
    layout->addWidget(funding);
    // Takes up the spare height, so the lines stay at the top when the panel beside this one is
    // taller.
    layout->addStretch(1);
    return panel;
}

} // namespace

// Fills the box with initial texts, which showModel and showApplication replace later.
TFmAbout::TFmAbout(QWidget* parent)
    : QDialog(parent),
      mLblHeading(heading("Ostrel", this)),
      mLblApplication(new QLabel("Corbenna Application", this)),
      mLblAppVersion(new QLabel("Version " OSTREL_VERSION, this)),
      mLblModel(new QLabel("A Model", this)),
      mLblVersion(new QLabel("Version 1.0.0", this)),
      mMoContact(new QPlainTextEdit(kContactHeading, this))
{
    setObjectName("TFmAbout");
    // No pointer is kept: the object makes itself a child of this dialog, which deletes it, and
    // acts each time the dialog is shown.
    new OpenerCentring(*this);
    setWindowTitle("About");
    mLblApplication->setObjectName("LblApplication");
    mLblAppVersion->setObjectName("LblAppVersion");
    mLblModel->setObjectName("LblModel");
    mLblVersion->setObjectName("LblVersion");
    mMoContact->setObjectName("MoContact");
    mMoContact->setReadOnly(true);
    mMoContact->setMinimumSize(240, 110);

    auto* modelPanel = new QFrame(this);
    modelPanel->setFrameShape(QFrame::StyledPanel);
    auto* modelLayout = new QVBoxLayout(modelPanel);
    modelLayout->addWidget(heading("Current Model", modelPanel));
    modelLayout->addWidget(mLblModel);
    modelLayout->addWidget(mLblVersion);
    // The stretch of 1 gives the contact text the spare height of the panel.
    modelLayout->addWidget(mMoContact, 1);

    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(shellPanel(mLblHeading, mLblAppVersion, mLblApplication, this), 0, 0);
    layout->addWidget(modelPanel, 0, 1);
    layout->addWidget(ok, 1, 0, 1, 2, Qt::AlignHCenter);
    // The dialog keeps to its layout's size hint, so the user cannot resize it and it adapts when
    // longer texts are set.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFmAbout::showModel(const QString& modelName, const QString& version, const QStringList& contactLines)
{
    setWindowTitle("About " + modelName);
    mLblModel->setText(modelName);
    mLblVersion->setText(version);
    // Replaces the whole text. The one-element list joins to the heading alone, so contact lines A
    // and B give three lines: heading, A, B. With no contact lines, the heading is followed by a
    // single newline.
    mMoContact->setPlainText(QStringList{kContactHeading}.join('\n') + '\n' + contactLines.join('\n'));
}

void TFmAbout::showApplication(const QString& heading, const QString& application, const QString& version)
{
    // Here the parameter hides the function heading() above, so only the text changes and the
    // label keeps its large bold font.
    mLblHeading->setText(heading);
    mLblApplication->setText(application);
    mLblAppVersion->setText(version);
}

QString TFmAbout::contactText() const
{
    // Includes the heading line, not just the contact lines given to showModel.
    return mMoContact->toPlainText();
}

} // namespace kestrin
