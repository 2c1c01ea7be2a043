// SPDX-License-Identifier: GPL-3.0-or-later
// Creating the calibrator's windows in order.
#include "programs/DravikWindows.h"

#include "programs/DravikFitOpener.h"
#include "ui/calibrator/TFmCalHistory.h"
#include "ui/calibrator/TFmCalMain.h"
#include "ui/calibrator/TFmLoopOptions.h"
#include "ui/display/TFmDisplayData.h"
#include "ui/display/TFmParamList.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/TFmAbout.h"
#include "ui/shared/TFmProgress.h"

namespace kestrin {

// Builds the windows in dependency order, then connects them: the display needs the runner's main
// form and the reload dialog, and the parameter list needs the display. The two main windows are
// held by unique_ptr; the raw pointers belong to their Qt parents and must not be deleted here.
// The runner's form is hidden and disabled once its partners are attached.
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
    mMain->hide();
    mMain->setEnabled(false);
    mCalMain->attachPartners({mMain.get(), mAbout, mProgress, mLoopOptions, mHistory});
    mFitOpener = std::make_unique<DravikFitOpener>(dialogs, *mCalMain);
    mCalMain->attachFitOpener(*mFitOpener);
}

DravikWindows::~DravikWindows()
{
    // Runs before the members are destroyed, so the earlier message service is back and the
    // dialogs have let go of their parent window while that window still exists.
    setMessageService(mPreviousService);
    mDialogs.setParent(nullptr);
}

} // namespace kestrin
