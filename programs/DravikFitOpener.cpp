// SPDX-License-Identifier: GPL-3.0-or-later
// Telling where a calibration with uncertainty is.
#include "programs/DravikFitOpener.h"

#include "ui/shared/DialogService.h"

#include <QDir>
#include <QFileInfo>

namespace kestrin {

void DravikFitOpener::openEnsemble(const QString& folder)
{
    const std::string where = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath()).toStdString();
    const bool analysed = QFileInfo::exists(QDir(folder).filePath("posterior-summary.csv"));
    const std::string text =
        analysed ? "The calibration with uncertainty is in " + where
                       + ": posterior-summary.csv summarises each factor's posterior, posterior.csv holds its "
                         "draws, chains.csv the chains, fit-series.nc the treatments' states with the "
                         "measurements, and posterior.par the posterior medians as a parameter file."
                 : "The calibration with uncertainty is in " + where
                       + ", not ended: ostrel-ensemble run goes on with it from its last generation, here or on "
                         "a cluster, and ostrel-ensemble status says where it stands.";
    mDialogs.showMessage(MessageKind::Information, text, MessageButtons::Ok);
}

} // namespace kestrin
