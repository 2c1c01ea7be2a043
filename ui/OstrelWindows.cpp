// Creating the runner's windows in order.
#include "ui/OstrelWindows.h"

#include "ui/DialogService.h"
#include "ui/PendingOutputDisplay.h"
#include "ui/TDlgReload.h"
#include "ui/TFmAbout.h"
#include "ui/TFmOptions.h"
#include "ui/TFmProgress.h"
#include "ui/TFmTrouble.h"
#include "ui/TMainForm.h"

namespace kestrin {

OstrelWindows::OstrelWindows(DialogService& dialogs)
    : mDialogs(dialogs), mPreviousService(setMessageService(&dialogs))
{
    // The main window comes first: it builds the catalogue that the others read.
    mMain = std::make_unique<TMainForm>(dialogs);
    dialogs.setParent(mMain.get());
    mOptions = new TFmOptions(mMain.get());
    mReload = new TDlgReload(mMain->totalResidualStore(), mMain.get());
    mDisplay = new PendingOutputDisplay(mMain.get());
    mAbout = new TFmAbout(mMain.get());
    mTrouble = new TFmTrouble(mMain.get());
    mProgress = new TFmProgress(mMain.get());
    mMain->attachPartners({mOptions, mReload, mDisplay, mAbout, mTrouble, mProgress});
}

OstrelWindows::~OstrelWindows()
{
    setMessageService(mPreviousService);
    mDialogs.setParent(nullptr);
}

} // namespace kestrin
