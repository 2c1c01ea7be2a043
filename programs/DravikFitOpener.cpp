// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the fit window from the calibrator.
#include "programs/DravikFitOpener.h"

#include "ui/ensemble/TFmFit.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/OpenerCentring.h"

namespace kestrin {

void DravikFitOpener::openEnsemble(const QString& folder)
{
    runReportingErrors([&] {
        auto* window = new TFmFit(folder, mDialogs, &mOwner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        new OpenerCentring(*window);
        window->withdrawLoadIntoOstrel();
        window->show();
    });
}

} // namespace kestrin
