// SPDX-License-Identifier: GPL-3.0-or-later
// The reload dialog.
#include "ui/runner/TDlgReload.h"

#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/OpenerCentring.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {

// Two check boxes decide what is reloaded; no other copy of that choice is kept here. OK closes
// the dialog and runs ReloadFromParameterFile, which hands the state of the boxes to reloadParts.
// That reads the whole file into local copies and then moves the chosen parts into the global
// ParamArray and StateArray. Each change of a box is also sent out as a signal.
TDlgReload::TDlgReload(double& totalResidual, QWidget* parent)
    : QDialog(parent),
      mTotalResidual(totalResidual),
      mCbParams(new QCheckBox("Parameters", this)),
      mCbState(new QCheckBox("State Variables", this))
{
    setObjectName("TDlgReload");
    new OpenerCentring(*this);
    setWindowTitle("Dialog");
    mCbParams->setObjectName("CbParams");
    mCbState->setObjectName("CbState");
    mCbParams->setChecked(true);
    mCbState->setChecked(true);
    connect(mCbParams, &QCheckBox::toggled, this, &TDlgReload::reloadsParametersChanged);
    connect(mCbState, &QCheckBox::toggled, this, &TDlgReload::reloadsStatesChanged);

    auto* frame = new QGroupBox(this);
    auto* explanation = new QLabel("Choose which items to reload from the parameter file.  \n"
                                   "Changes to parameters or state variables which \n"
                                   "haven't been saved will be lost when you reload.",
                                   frame);
    explanation->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    explanation->setMargin(6);
    explanation->setAutoFillBackground(true);
    QPalette palette = explanation->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    explanation->setPalette(palette);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(explanation);
    frameLayout->addWidget(mCbParams);
    frameLayout->addWidget(mCbState);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("BtnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("BtnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgReload::BtnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDlgReload::BtnOKClick()
{
    accept(); // the dialog closes with OK before the file is read
    // A failing read throws, and Qt does not support exceptions that leave a slot, so the read
    // goes through this wrapper.
    runReportingErrors([this] { ReloadFromParameterFile(); });
}

void TDlgReload::ReloadFromParameterFile()
{
    reloadParts(reloadsParameters(), reloadsStates());
}

namespace {

// Elements are compared from 1 to numparam, since the arrays are used from index 1. The comparison
// is exact, with no tolerance.
bool sameParameters(const paramarray& a, const paramarray& b)
{
    for (int j = 1; j <= ModelDef.numparam; ++j)
        if (a[j].value != b[j].value)
            return false;
    return true;
}

// The hold and reset flags count as well as the values, so a state with only its reset flag
// altered still differs from the file.
bool sameStates(const statearray& a, const statearray& b)
{
    for (int i = 1; i <= ModelDef.numstate; ++i)
        if (a[i].value != b[i].value || a[i].holdconstant != b[i].holdconstant || a[i].reset != b[i].reset)
            return false;
    return true;
}

} // namespace

// A parameter edited from 2 to 3 stays marked as unsaved when only the states are reloaded:
// ParamArray keeps 3, the file's copy has 2, and sameParameters returns false.
void TDlgReload::reloadParts(bool parameters, bool states)
{
    const bool changedBefore = ParamsChanged;
    // Reading into copies keeps the model whole: if the read throws, the assignments below are not
    // reached.
    statearray fileStates = StateArray;
    paramarray fileParams = ParamArray;
    ReadParamFile(ParamFileName, ModelDef.numparam, fileParams, mTotalResidual, fileStates, ModelDef.numstate);
    if (parameters)
        ParamArray = fileParams;
    if (states)
        StateArray = fileStates;
    // Reading clears the mark; only what was read back is no longer changed.
    ParamsChanged = changedBefore && !(sameParameters(ParamArray, fileParams) && sameStates(StateArray, fileStates));
    // Sent last, so that a receiver finds the arrays and ParamsChanged already settled.
    if (states)
        emit statesReloaded();
}

bool TDlgReload::reloadsParameters() const
{
    return mCbParams->isChecked();
}

bool TDlgReload::reloadsStates() const
{
    return mCbState->isChecked();
}

// A box emits toggled only when its state really changes, so two pairs of boxes that set each
// other come to rest after one round.
void TDlgReload::setReloadsParameters(bool on)
{
    mCbParams->setChecked(on);
}

void TDlgReload::setReloadsStates(bool on)
{
    mCbState->setChecked(on);
}

} // namespace kestrin
