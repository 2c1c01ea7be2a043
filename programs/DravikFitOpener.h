// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the fit window on the folder of a calibration with uncertainty once its run ends, without
// Ostrel's Load into Ostrel, which the calibrator has no runner window for.
#pragma once

#include "ui/runner/EnsembleOpener.h"

class QWidget;

namespace kestrin {

class DialogService;

class DravikFitOpener final : public EnsembleOpener {
public:
    // The windows are `owner`'s, which must outlive this.
    DravikFitOpener(DialogService& dialogs, QWidget& owner) : mDialogs(dialogs), mOwner(owner) {}

    // Shows the window, or says through the dialogs why it cannot open.
    void openEnsemble(const QString& folder) override;

private:
    DialogService& mDialogs;
    QWidget& mOwner;
};

} // namespace kestrin
