// SPDX-License-Identifier: GPL-3.0-or-later
// The reload dialog: puts the parameter file's parameters, initial states or both back into
// the model, discarding unsaved edits.
#pragma once

#include <QDialog>

class QCheckBox;

namespace kestrin {

class TDlgReload final : public QDialog {
    Q_OBJECT
public:
    // `totalResidual` is the main window's, which every read of the parameter file sets.
    TDlgReload(double& totalResidual, QWidget* parent = nullptr);

    // Reads ParamFileName and copies back the parts whose boxes are checked. Throws the
    // reader's error; the model then keeps its values.
    void ReloadFromParameterFile();
    // The same for the parts given. Edits stay marked as unsaved (ParamsChanged) while the part
    // not read back still differs from the file.
    void reloadParts(bool parameters, bool states);

    bool reloadsParameters() const;
    bool reloadsStates() const;

public slots:
    // The output display keeps its own pair of boxes equal to these two.
    void setReloadsParameters(bool on);
    void setReloadsStates(bool on);

signals:
    void reloadsParametersChanged(bool on);
    void reloadsStatesChanged(bool on);
    // The parameter file's initial states were put back into the model.
    void statesReloaded();

private:
    void BtnOKClick();

    double& mTotalResidual;
    QCheckBox* mCbParams;
    QCheckBox* mCbState;
};

} // namespace kestrin
