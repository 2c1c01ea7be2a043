// SPDX-License-Identifier: GPL-3.0-or-later
// The axis dialog.
#include "ui/display/TDlgScale.h"

#include "ui/display/TFmDisplayData.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/NumberText.h"
#include "ui/shared/OpenerCentring.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrin {

// Edits one axis of the output display: linear or logarithmic, with an automatic or a typed range.
// Each time it is shown, showEvent asks the attached display which axis is meant and loads that
// axis's settings. The axis type goes back to the display as soon as the focus leaves the two
// radio buttons or the dialog closes, whereas the range goes back on OK alone. A display must be
// attached before the dialog is shown.
TDlgScale::TDlgScale(QWidget* parent)
    : QDialog(parent),
      mRbLinear(new QRadioButton("Li&near")),
      mRbLogarithmic(new QRadioButton("Lo&garithmic")),
      mEdMinValue(new QLineEdit),
      mEdMaxValue(new QLineEdit),
      mEdIncrem(new QLineEdit),
      mLblIncrem(new QLabel("&Increment")),
      mCBAuto(new QCheckBox("&Auto Scale"))
{
    setObjectName("TDlgScale");
    new OpenerCentring(*this);
    setWindowTitle("Axis Parameters");
    auto* axisType = new QGroupBox("Axis Type", this);
    axisType->setObjectName("RGAxisType");
    auto* typeLayout = new QHBoxLayout(axisType);
    mRbLinear->setObjectName("RbLinear");
    mRbLogarithmic->setObjectName("RbLogarithmic");
    typeLayout->addWidget(mRbLinear);
    typeLayout->addWidget(mRbLogarithmic);
    mRbLinear->setChecked(true);
    // Both buttons are watched, so that eventFilter can tell a move between them from leaving the
    // pair.
    mRbLinear->installEventFilter(this);
    mRbLogarithmic->installEventFilter(this);

    auto* scale = new QGroupBox("Scale", this);
    scale->setObjectName("LblScale");
    auto* form = new QFormLayout(scale);
    mEdMinValue->setObjectName("EdMinValue");
    mEdMaxValue->setObjectName("EdMaxValue");
    mEdIncrem->setObjectName("EdIncrem");
    mCBAuto->setObjectName("CBAuto");
    auto* minLabel = new QLabel("&Minimum");
    auto* maxLabel = new QLabel("Ma&ximum");
    minLabel->setBuddy(mEdMinValue);
    maxLabel->setBuddy(mEdMaxValue);
    mLblIncrem->setBuddy(mEdIncrem);
    form->addRow(minLabel, mEdMinValue);
    form->addRow(maxLabel, mEdMaxValue);
    form->addRow(mLblIncrem, mEdIncrem);
    form->addRow(mCBAuto);
    // The increment passes through unchanged; the chart picks readable steps itself.
    mEdIncrem->setVisible(false);
    mLblIncrem->setVisible(false);
    for (QLineEdit* edit : {mEdMinValue, mEdMaxValue, mEdIncrem}) {
        edit->setMinimumWidth(160);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // Typing a limit unticks Auto Scale, as a typed range would otherwise be ignored on
            // OK. A box that is just tabbed through is not modified and leaves the tick alone.
            if (edit->isModified())
                mCBAuto->setChecked(false);
        });
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setText("&OK");
    ok->setObjectName("OKBtn");
    cancel->setText("&Cancel");
    cancel->setObjectName("CancelBtn");
    connect(ok, &QPushButton::clicked, this, &TDlgScale::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(axisType);
    layout->addWidget(scale);
    layout->addWidget(buttons);
    // Ties the dialog's size to its contents, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDlgScale::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const bool independent = mDisplay->IndependentAxis();
    setWindowTitle(independent ? "Independent Axis" : "Dependent Axis");
    const TFmDisplayData::AxisSettings axis = mDisplay->axisSettings(independent);
    (axis.logarithmic ? mRbLogarithmic : mRbLinear)->setChecked(true);
    mEdMinValue->setText(g15Text(axis.minimum));
    mEdMaxValue->setText(g15Text(axis.maximum));
    mEdIncrem->setText(g15Text(axis.increment));
    // The loaded values must not count as typed ones, or leaving a box would untick Auto Scale.
    for (QLineEdit* edit : {mEdMinValue, mEdMaxValue, mEdIncrem})
        edit->setModified(false);
    mCBAuto->setChecked(axis.automatic);
}

bool TDlgScale::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == mRbLinear || watched == mRbLogarithmic)) {
        // Qt has already recorded the new focus widget when FocusOut arrives. A move to the other
        // radio button is therefore no exit, while no focus widget at all, as when another window
        // is activated, counts as one.
        const QWidget* next = QApplication::focusWidget();
        if (next != mRbLinear && next != mRbLogarithmic)
            RGAxisTypeExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TDlgScale::RGAxisTypeExit()
{
    if (mDisplay)
        mDisplay->SetAxisLogarithmic(mDisplay->IndependentAxis(), mRbLogarithmic->isChecked());
}

void TDlgScale::done(int result)
{
    // A dialog that is not showing has not loaded the present axis, and its radio buttons may
    // still hold another axis's type. The type is applied before QDialog::done, which hides the
    // dialog.
    if (isVisible())
        RGAxisTypeExit();
    QDialog::done(result);
}

void TDlgScale::OKBtnClick()
{
    // Closing comes first, so that done applies the axis type before the range is set. The dialog
    // is just hidden, so its boxes can still be read below.
    accept();
    const bool independent = mDisplay->IndependentAxis();
    if (mCBAuto->isChecked()) {
        mDisplay->SetAxisScale(independent, true);
        return;
    }
    // All three texts are converted before the display is touched: if one is not a number, the
    // range stays as it was, though the dialog has closed.
    runReportingErrors([this, independent] {
        const double minimum = numberFromText(mEdMinValue->text());
        const double maximum = numberFromText(mEdMaxValue->text());
        // This box is hidden, so its text is still the increment that showEvent loaded.
        const double increment = numberFromText(mEdIncrem->text());
        mDisplay->SetAxisScale(independent, false, minimum, maximum, increment);
    });
}

} // namespace kestrin
