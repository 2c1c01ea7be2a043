// Creating the calibrator's windows in order.
#include "ui/DravikWindows.h"

#include "ui/DialogService.h"
#include "ui/TDlgReload.h"
#include "ui/TFmAbout.h"
#include "ui/TFmCalHistory.h"
#include "ui/TFmCalMain.h"
#include "ui/TFmDisplayData.h"
#include "ui/TFmLoopOptions.h"
#include "ui/TFmOptions.h"
#include "ui/TFmParamList.h"
#include "ui/TFmProgress.h"
#include "ui/TMainForm.h"

namespace kestrin {

// Builds the calibrator's windows and links them: the calibration window and the main form are
// held by smart pointers, the others are Qt children of one of these two, and each window is
// created after those its constructor takes.
DravikWindows::DravikWindows(DialogService& dialogs)
    : mDialogs(dialogs), mPreviousService(setMessageService(&dialogs))
{
    mCalMain = std::make_unique<TFmCalMain>(dialogs);
    dialogs.setParent(mCalMain.get());
    mMain = std::make_unique<TMainForm>(dialogs);
    mAbout = new TFmAbout(mCalMain.get());
    // The output display needs the reload dialog, which the calibrator never shows.
    mReload = new TDlgReload(mMain->totalResidualStore(), mMain.get());
    mDisplay = new TFmDisplayData(dialogs, *mMain, *mReload, mMain.get());
    mParamList = new TFmParamList(*mDisplay, mMain.get());
    mOptions = new TFmOptions(mMain.get());
    mProgress = new TFmProgress(mCalMain.get());
    mLoopOptions = new TFmLoopOptions(mCalMain.get());
    mHistory = new TFmCalHistory(dialogs, mCalMain.get());
    mDisplay->attachChoosers(nullptr, nullptr, mParamList);
    mMain->attachPartners({mOptions, mReload, mDisplay, mAbout, nullptr, mProgress});
    // The main form stays hidden and disabled, but it must exist, as the display, reload, options
    // and parameter windows hang on it.
    mMain->hide();
    mMain->setEnabled(false);
    mCalMain->attachPartners({mMain.get(), mAbout, mProgress, mLoopOptions, mHistory});
}

DravikWindows::~DravikWindows()
{
    // The body of a destructor runs before the members are destroyed, so messages and dialogs are
    // detached while the windows still exist.
    setMessageService(mPreviousService);
    mDialogs.setParent(nullptr);
}

} // namespace kestrin
