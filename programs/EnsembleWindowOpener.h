// Opens ensemble windows for Ostrel's main window: each on its folder, given the main window's
// last run as its base run, and putting a member's parameter values into the model on request.
#pragma once

#include "ui/ensemble/BaseRunSeries.h"
#include "ui/runner/EnsembleOpener.h"

#include <optional>

namespace kestrin {

class DialogService;
class TFmEnsemble;
class TMainForm;

class EnsembleWindowOpener final : public EnsembleOpener {
public:
    EnsembleWindowOpener(DialogService& dialogs, TMainForm& main) : mDialogs(dialogs), mMain(main) {}

    // Shows the window, or says through the dialogs why it cannot open.
    void openEnsemble(const QString& folder) override;
    // The window last opened, while it is open.
    TFmEnsemble* lastOpened() const { return mLastOpened; }

    // The output file of the main window's last run, when there is one to read.
    static std::optional<BaseRunSeries> lastRun();

private:
    DialogService& mDialogs;
    TMainForm& mMain;
    TFmEnsemble* mLastOpened = nullptr;
};

} // namespace kestrin
