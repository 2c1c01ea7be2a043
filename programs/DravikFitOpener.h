// SPDX-License-Identifier: GPL-3.0-or-later
// What Dravik does with the folder of a calibration with uncertainty once its run ends: says
// where it is and what it holds, and how to go on with it from the command line.
#pragma once

#include "ui/runner/EnsembleOpener.h"

namespace kestrin {

class DialogService;

class DravikFitOpener final : public EnsembleOpener {
public:
    explicit DravikFitOpener(DialogService& dialogs) : mDialogs(dialogs) {}

    void openEnsemble(const QString& folder) override;

private:
    DialogService& mDialogs;
};

} // namespace kestrin
