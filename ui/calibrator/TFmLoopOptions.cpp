// The calibration loop options dialog.
#include "ui/calibrator/TFmLoopOptions.h"

#include "ui/shared/HandlerErrors.h"
#include "ui/shared/NumberText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrin {

// Shows the choice between one calibration pass and repeated ones, with a stop criterion in
// percent, and hands it back on OK. The dialog owns no choice of its own: each show reads the one
// in force through mCurrent, and OK passes the edited copy to mConfirm. attachCalibrator supplies
// both; until then a show leaves the controls as they are and OK only closes the dialog.
TFmLoopOptions::TFmLoopOptions(QWidget* parent)
    : QDialog(parent),
      mRbRunCalOnce(new QRadioButton("Run &Once", this)),
      mRbRunCalCont(new QRadioButton("Run &Continuously", this)),
      mEdStopCriteria(new QLineEdit(this))
{
    setObjectName("TFmLoopOptions");
    setWindowTitle("Calibration Run Options");
    setModal(false);
    mRbRunCalOnce->setObjectName("RbRunCalOnce");
    mRbRunCalCont->setObjectName("RbRunCalCont");
    mEdStopCriteria->setObjectName("EdStopCriteria");
    // Radio buttons with the same parent exclude each other, so checking one clears the other.
    mRbRunCalOnce->setChecked(true);

    auto* label = new QLabel("&Stop Criteria: maximum percent change in parameter value", this);
    label->setObjectName("LblStopCriteria");
    label->setWordWrap(true);
    label->setBuddy(mEdStopCriteria);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("BtnCancel");
    // With this off, Enter still presses OK while Cancel has the focus.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFmLoopOptions::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TFmLoopOptions::BtnCancelClick);
    // clicked comes from the user and not from setChecked, so FormShow can select this button
    // without moving the focus.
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
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(338, 210);
}

// Both functions are kept and called later, so whatever they refer to must outlive the dialog or
// be replaced by another call.
void TFmLoopOptions::attachCalibrator(std::function<LoopChoice()> current,
                                      std::function<void(const LoopChoice&)> confirm)
{
    mCurrent = std::move(current);
    mConfirm = std::move(confirm);
}

void TFmLoopOptions::showEvent(QShowEvent* event)
{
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
        // The fraction becomes a percentage: 0.05 is shown as 5.
        mEdStopCriteria->setText(g15Text(choice.stopCriterion * 100));
    } else {
        // The criterion edit is left alone here and may still hold text from an earlier showing.
        mRbRunCalOnce->setChecked(true);
    }
}

void TFmLoopOptions::BtnOKClick()
{
    // Starting from the choice in force keeps its criterion when Run Once is chosen.
    LoopChoice choice = mCurrent ? mCurrent() : LoopChoice{};
    choice.loopContinuously = mRbRunCalCont->isChecked();
    // A criterion that is not a number keeps the dialog open on it.
    const bool taken = runReportingErrors([&] {
        // The text is read only for continuous runs, so an unreadable criterion cannot block Run
        // Once.
        if (choice.loopContinuously)
            choice.stopCriterion = numberFromText(mEdStopCriteria->text()) / 100;
    });
    if (!taken) {
        mEdStopCriteria->setFocus();
        mEdStopCriteria->selectAll();
        return;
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
