// SPDX-License-Identifier: GPL-3.0-or-later
// The output display's parameter panel.
#include "ui/display/ParameterSlots.h"

#include "files/MessageService.h"
#include "model/ProgramSettings.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "ui/runner/TDlgReload.h"
#include "ui/shared/ClickableLabel.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/NumberText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace kestrin {

// Builds four parameter slots, a Run button and two boxes tied to the reload dialog. A slot is
// empty until place gives it a symbol and a value; from then on its label's text is the key by
// which refresh and editFinished find the parameter in ParamArray. editFinished writes a typed
// value to the model, then refresh reads every filled slot back, so the boxes show what the model
// holds. Clicks leave as signals, and the owner does the choosing and the rerun. The grid must
// exist before the two build methods, which fetch it through layout().
ParameterSlots::ParameterSlots(TDlgReload& reload, QWidget* parent) : QFrame(parent)
{
    setObjectName("pnCalibrate");
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(2);
    buildSlots();
    buildRunControls(reload);
    adjustSize();
}

void ParameterSlots::buildSlots()
{
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int i = 0; i < slotCount; ++i) {
        Slot& slot = mSlots[static_cast<std::size_t>(i)];
        const int number = i + 1;
        slot.label = new ClickableLabel(QString("Parameter %1").arg(number), this);
        slot.label->setObjectName(QString("lblPar%1").arg(number));
        slot.label->setToolTip("Click to choose the parameter this slot shows; its value can then be typed in "
                               "the box below");
        slot.label->setProperty("tag", number);
        slot.edit = new QLineEdit(this);
        slot.edit->setObjectName(QString("mePar%1").arg(number));
        slot.edit->setProperty("tag", number);
        // Disabled until place fills the slot, so that no value can be typed for a mere
        // placeholder.
        slot.edit->setEnabled(false);
        slot.edit->setToolTip("The parameter's value, stored in the model as the box is left; the rerun runs "
                              "it (with Parameters ticked it asks whether to save it first)");
        slot.edit->setFixedWidth(fontMetrics().horizontalAdvance("-0.000123456789012"));
        // Each slot takes two grid rows, its label above its box, and two slots stand side by
        // side. For i = 3 the label goes to row 2, column 1 and the box to row 3, leaving rows 4
        // and 5 for the run controls.
        const int row = (i / 2) * 2;
        const int column = i % 2;
        grid->addWidget(slot.label, row, column);
        grid->addWidget(slot.edit, row + 1, column);
        // The number is captured by value, as the handlers outlive the loop.
        connect(slot.label, &ClickableLabel::clicked, this, [this, number] { emit labelClicked(number); });
        connect(slot.edit, &QLineEdit::editingFinished, this, [this, number] { editFinished(number); });
    }
}

void ParameterSlots::buildRunControls(TDlgReload& reload)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* run = new QPushButton("Run", this);
    run->setObjectName("BtnRunCalibrate");
    // Switched off so that Run does not become the dialog's default button, which Return presses.
    run->setAutoDefault(false);
    run->setToolTip("Rerun the model with these parameter values");
    connect(run, &QPushButton::clicked, this, &ParameterSlots::runClicked);
    mCbParams = new QCheckBox("Parameters", this);
    mCbParams->setObjectName("cbParams");
    mCbState = new QCheckBox("States", this);
    mCbState->setObjectName("cbState");
    mCbParams->setToolTip("Ticked, the rerun first reads the parameters from the parameter file again; values "
                          "edited and not saved, the slots' included, are kept: it asks whether to save them first. "
                          "Unticked, it uses the values in memory");
    mCbState->setToolTip("Ticked, the rerun starts from the parameter file's initial states; unticked, it "
                         "continues from the states the last run ended with");
    // Set before the connections below, so that taking over the dialog's state is not sent back to
    // it as a change.
    mCbParams->setChecked(reload.reloadsParameters());
    mCbState->setChecked(reload.reloadsStates());
    // Both pairs of boxes stay equal: each copies its state to the other pair.
    connect(mCbParams, &QCheckBox::toggled, &reload, &TDlgReload::setReloadsParameters);
    connect(mCbState, &QCheckBox::toggled, &reload, &TDlgReload::setReloadsStates);
    // The connections in both directions do not run in a circle: a check box emits toggled only
    // when its state really changes, so the echo ends there.
    connect(&reload, &TDlgReload::reloadsParametersChanged, mCbParams, &QCheckBox::setChecked);
    connect(&reload, &TDlgReload::reloadsStatesChanged, mCbState, &QCheckBox::setChecked);
    grid->addWidget(run, 4, 0, 2, 1, Qt::AlignVCenter);
    grid->addWidget(mCbParams, 4, 1);
    grid->addWidget(mCbState, 5, 1);
}

// Gives an empty text for a number outside 1 to 4. Slot 1 is entry 0 of mSlots.
QString ParameterSlots::caption(int slot) const
{
    if (slot < 1 || slot > slotCount)
        return {};
    return mSlots[static_cast<std::size_t>(slot - 1)].label->text();
}

// The slot must be 1 to 4, as it is not checked here. The box is left unmodified, so that
// editFinished takes only typed text for an edit.
void ParameterSlots::place(int slot, const QString& symbol, double value)
{
    const Slot& target = mSlots[static_cast<std::size_t>(slot - 1)];
    target.label->setText(symbol);
    target.edit->setText(g15Text(value));
    target.edit->setModified(false);
    target.edit->setEnabled(true);
}

void ParameterSlots::refresh()
{
    for (const Slot& slot : mSlots) {
        const QString caption = slot.label->text();
        // Any caption that holds "Parameter" counts as an empty slot.
        if (caption.contains("Parameter"))
            continue;
        // Wrapped slot by slot instead of around the loop, so that an error reported for one slot
        // does not keep the others from being refreshed.
        runReportingErrors([&] {
            // Looked up by symbol each time: the slot stores no index that could go stale when the
            // array changes.
            const int index = GetArrayIndex(TArrayKind::akParameter, caption.toStdString());
            slot.edit->setText(g15Text(ParamArray[index].value));
            slot.edit->setModified(false);
        });
    }
}

void ParameterSlots::editFinished(int slot)
{
    QLineEdit* edit = mSlots[static_cast<std::size_t>(slot - 1)].edit;
    const QString symbol = caption(slot);
    // A box that was merely passed through writes nothing back; it is just brought up to date with
    // the model.
    if (!edit->isModified() || symbol.contains("Parameter")) {
        refresh();
        return;
    }
    const QString text = edit->text();
    // Cleared first: the warning box takes the focus, which ends the editing again.
    edit->setModified(false);
    bool accepted = false;
    try {
        const double value = numberFromText(text);
        // Set right after the conversion, so that the warning below is about unreadable numbers
        // alone. Errors in finding or storing the parameter are reported by the inner call.
        accepted = true;
        runReportingErrors([&] {
            const int index = GetArrayIndex(TArrayKind::akParameter, symbol.toStdString());
            // Typing 120 over a value of 120 stores nothing and leaves ParamsChanged as it was.
            if (value != ParamArray[index].value) {
                ParamArray[index].value = value;
                // The slot is an editor too: leaving the program asks to save the change.
                ParamsChanged = true;
            }
        });
    } catch (const std::runtime_error&) {
    }
    // Done before the warning, so a refused text has already given way to the model's value when
    // the message appears.
    refresh();
    if (!accepted) {
        messageService().showMessage(MessageKind::Warning, "Please choose a number", MessageButtons::Ok);
        edit->setFocus();
    }
}

} // namespace kestrin
