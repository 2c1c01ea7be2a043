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

    // Reads ParamFileName and copies back the parts whose boxes are checked. The file is read
    // in every case, so ParamsChanged is cleared even when nothing is copied back. Throws the
    // reader's error; the model then keeps its values.
    void ReloadFromParameterFile();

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
