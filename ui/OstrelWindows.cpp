// Creating the runner's windows in order.
#include "ui/OstrelWindows.h"

#include "ui/DialogService.h"
#include "ui/TDataForm.h"
#include "ui/TDlgReload.h"
#include "ui/TDlgScale.h"
#include "ui/TFmAbout.h"
#include "ui/TFmDisplayData.h"
#include "ui/TFmNote.h"
#include "ui/TFmOptions.h"
#include "ui/TFmParamList.h"
#include "ui/TFmParameter.h"
#include "ui/TFmProgress.h"
#include "ui/TFmSeries.h"
#include "ui/TFmTrouble.h"
#include "ui/TMainForm.h"

namespace kestrin {

// Builds the runner's windows as children of one main form and links them in a second step: each
// constructor gets the windows that already exist, and the attach calls then close the circles.
OstrelWindows::OstrelWindows(DialogService& dialogs)
    : mDialogs(dialogs), mPreviousService(setMessageService(&dialogs))
{
    // The main window comes first: it builds the catalogue that the others read.
    mMain = std::make_unique<TMainForm>(dialogs);
    dialogs.setParent(mMain.get());
    mOptions = new TFmOptions(mMain.get());
    mScale = new TDlgScale(mMain.get());
    mReload = new TDlgReload(mMain->totalResidualStore(), mMain.get());
    mParameters = new TFmParameter(mMain.get());
    mStateGrid = new TDataForm(mMain.get());
    // The note window's callback captures this plain pointer, which stays valid as long as the
    // main form that owns the note.
    TMainForm* main = mMain.get();
    mNote = new TFmNote(dialogs, [main] { main->ChooseDriver(TMainForm::NameSource::Dialog); }, main);
    mDisplay = new TFmDisplayData(dialogs, *mMain, *mReload, mMain.get());
    mAbout = new TFmAbout(mMain.get());
    mSeries = new TFmSeries(*mDisplay, mMain.get());
    mTrouble = new TFmTrouble(mMain.get());
    mProgress = new TFmProgress(mMain.get());
    mParamList = new TFmParamList(*mDisplay, mMain.get());
    // Scale dialog and display refer to each other, so neither constructor could take both links;
    // they are set once both exist.
    mScale->attachDisplay(mDisplay);
    mDisplay->attachChoosers(mScale, mSeries, mParamList);
    mParameters->attachStateGrid(mStateGrid);
    mOptions->setStateGridOpener([this] { mStateGrid->ShowStates(); });
    mMain->attachPartners({mOptions, mReload, mDisplay, mAbout, mTrouble, mProgress, mParameters, mStateGrid, mNote});
}

OstrelWindows::~OstrelWindows()
{
    // Undone in the destructor's body, before the members and with them the windows are destroyed.
    setMessageService(mPreviousService);
    mDialogs.setParent(nullptr);
}

} // namespace kestrin
