// SPDX-License-Identifier: GPL-3.0-or-later
// Opens ensemble windows for Ostrel's main window: each on its folder, given the main window's
// last run as its base run, and putting a member's parameter values into the model on request;
// a fit's folder opens in a fit window, which puts its best values into the model on request.
#pragma once

#include "ui/ensemble/BaseRunSeries.h"
#include "ui/runner/EnsembleOpener.h"

#include <QPointer>

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class DialogService;
class TFmEnsemble;
class TFmFit;
class TMainForm;

class EnsembleWindowOpener final : public EnsembleOpener {
public:
    // Open windows take each run of the main window as their base run when it ends.
    EnsembleWindowOpener(DialogService& dialogs, TMainForm& main);

    // Shows the window (a fit's, for a fit's folder), or says through the dialogs why it
    // cannot open.
    void openEnsemble(const QString& folder) override;
    // The ensemble window last opened, while it is open.
    TFmEnsemble* lastOpened() const { return mLastOpened; }
    // The fit window last opened, while it is open.
    TFmFit* lastOpenedFit() const { return mLastOpenedFit; }

    // The output file of the main window's last run, when there is one to read, labelled by
    // what it ran.
    std::optional<BaseRunSeries> lastRun() const;

private:
    // What the run that just ended ran: its parameter file and the values that differ from it.
    static std::string describeRun();
    void openFit(const QString& folder);

    DialogService& mDialogs;
    TMainForm& mMain;
    TFmEnsemble* mLastOpened = nullptr;
    TFmFit* mLastOpenedFit = nullptr;
    std::vector<QPointer<TFmEnsemble>> mWindows;
    std::string mLastRunLabel;
    std::string mLastRunOutput; // the output file that run wrote
};

} // namespace kestrin
