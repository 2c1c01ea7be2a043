// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration loop options dialog.
#include "ui/calibrator/TFmLoopOptions.h"

#include "calibrator/LoopLimits.h"
#include "files/MessageService.h"
#include "ui/shared/NumberText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrin {

// Moves a loop choice between the calibrator and a few controls, storing none of its own. Each
// show pulls the choice in force through mCurrent into the controls. OK builds a new choice from
// them, checks its limits when looping is chosen, and hands it to mConfirm before closing.
// attachCalibrator has to be called before the first show for this to work; until then the
// controls keep what they hold and OK has nowhere to send the result.
TFmLoopOptions::TFmLoopOptions(QWidget* parent)
    : QDialog(parent),
      mRbRunCalOnce(new QRadioButton("Run &Once", this)),
      mRbRunCalCont(new QRadioButton("Run &Continuously", this)),
      mEdStopCriteria(new QLineEdit(this)),
      mEdMaxPasses(new QLineEdit(this))
{
    setObjectName("TFmLoopOptions");
    setWindowTitle("Calibration Run Options");
    setModal(false);
    mRbRunCalOnce->setObjectName("RbRunCalOnce");
    mRbRunCalCont->setObjectName("RbRunCalCont");
    mEdStopCriteria->setObjectName("EdStopCriteria");
    mEdMaxPasses->setObjectName("EdMaxPasses");
    mEdMaxPasses->setPlaceholderText("no limit");
    mRbRunCalOnce->setChecked(true);

    auto* label = new QLabel("&Stop Criteria: maximum percent change in parameter value", this);
    label->setObjectName("LblStopCriteria");
    label->setWordWrap(true);
    label->setBuddy(mEdStopCriteria);
    auto* passesLabel = new QLabel("Maximum &passes:", this);
    passesLabel->setObjectName("LblMaxPasses");
    passesLabel->setBuddy(mEdMaxPasses);
    // Enter and Escape answer the dialog; Alt+O and Alt+C stay with the two choices of loop.
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("BtnCancel");
    // Push buttons in a dialog are auto-default, so Cancel would take Enter over from OK whenever
    // it had the focus.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFmLoopOptions::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TFmLoopOptions::BtnCancelClick);
    // clicked, unlike toggled, is not emitted by setChecked, so filling the controls in FormShow
    // does not move the focus.
    connect(mRbRunCalCont, &QRadioButton::clicked, mEdStopCriteria, [this] { mEdStopCriteria->setFocus(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(mRbRunCalOnce);
    layout->addWidget(mRbRunCalCont);
    layout->addSpacing(6);
    layout->addWidget(label);
    layout->addWidget(mEdStopCriteria);
    auto* passes = new QHBoxLayout;
    passes->addWidget(passesLabel);
    passes->addWidget(mEdMaxPasses, 1);
    layout->addLayout(passes);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(338, 210);
}

void TFmLoopOptions::attachCalibrator(std::function<LoopChoice()> current,
                                      std::function<void(const LoopChoice&)> confirm)
{
    mCurrent = std::move(current);
    mConfirm = std::move(confirm);
}

void TFmLoopOptions::showEvent(QShowEvent* event)
{
    // The controls are filled on showing, not in the constructor, because the callbacks arrive
    // later and the choice may change between two shows.
    FormShow();
    QDialog::showEvent(event);
}

void TFmLoopOptions::FormShow()
{
    if (!mCurrent)
        return;
    const LoopChoice choice = mCurrent();
    if (choice.loopContinuously) {
        mRbRunCalCont->setChecked(true);
        // The choice holds a fraction and the edit a percentage: 0.05 is shown as 5.
        mEdStopCriteria->setText(g15Text(choice.stopCriterion * 100));
        // No limit is stored as 0 but shown as an empty edit, which lets the placeholder appear.
        mEdMaxPasses->setText(choice.maxPasses > 0 ? QString::number(choice.maxPasses) : QString());
    } else {
        mRbRunCalOnce->setChecked(true);
    }
}

void TFmLoopOptions::BtnOKClick()
{
    // Starting from the choice in force keeps its limits when one pass is chosen: with 0.05 and 20
    // passes in force, only loopContinuously changes, and the edits are not read.
    LoopChoice choice = mCurrent ? mCurrent() : LoopChoice{};
    choice.loopContinuously = mRbRunCalCont->isChecked();
    // A limit that would never end the loop keeps the dialog open on it, as dravik-cli refuses it.
    const auto refused = [](QLineEdit* edit, const char* what, const ELoopLimit& error) {
        messageService().showMessage(MessageKind::Error, std::string(what) + error.what(), MessageButtons::Ok);
        edit->setFocus();
        edit->selectAll();
    };
    if (choice.loopContinuously) {
        try {
            // Back from percent to fraction, so 5 becomes 0.05. A refused text returns before
            // mConfirm, leaving the calibrator's choice as it was.
            choice.stopCriterion = stopCriterionPercentFromText(mEdStopCriteria->text().trimmed().toStdString()) / 100;
        } catch (const ELoopLimit& error) {
            refused(mEdStopCriteria, "Stop criteria: ", error);
            return;
        }
        const QString passes = mEdMaxPasses->text().trimmed();
        try {
            // An empty edit means no limit and is not given to the parser.
            choice.maxPasses = passes.isEmpty() ? 0 : maxPassesFromText(passes.toStdString());
        } catch (const ELoopLimit& error) {
            refused(mEdMaxPasses, "Maximum passes: ", error);
            return;
        }
    }
    if (mConfirm)
        mConfirm(choice);
    accept();
}

void TFmLoopOptions::BtnCancelClick()
{
    reject();
}

} // namespace kestrin
