// SPDX-License-Identifier: GPL-3.0-or-later
// Creating the runner's windows in order.
#include "programs/OstrelWindows.h"

#include "programs/EnsembleWindowOpener.h"
#include "ui/display/TDlgScale.h"
#include "ui/display/TFmDisplayData.h"
#include "ui/display/TFmParamList.h"
#include "ui/display/TFmSeries.h"
#include "ui/editors/TDataForm.h"
#include "ui/editors/TFmNote.h"
#include "ui/editors/TFmParameter.h"
#include "ui/ensemble/TDlgNewEnsemble.h"
#include "ui/exchange/OutputExportCommand.h"
#include "ui/exchange/TDlgImportDrivers.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TFmTrouble.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/TFmAbout.h"
#include "ui/shared/TFmProgress.h"

#include <QAction>

namespace kestrin {

// Builds the windows, links them to each other and routes the main window's menu items to them.
// The order of creation matters: a window handed to another's constructor has to exist by then, as
// the reload dialog does for the display and the display for the series and parameter lists. Links
// that run the other way are attached once both ends exist. The main window receives its partners
// last, when all of them are there.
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
    TMainForm* main = mMain.get();
    // Captures the plain pointer to the main window, which is also the note's parent.
    mNote = new TFmNote(dialogs, [main] { main->ChooseDriver(TMainForm::NameSource::Dialog); }, main);
    mDisplay = new TFmDisplayData(dialogs, *mMain, *mReload, mMain.get());
    mAbout = new TFmAbout(mMain.get());
    mSeries = new TFmSeries(*mDisplay, mMain.get());
    mTrouble = new TFmTrouble(mMain.get());
    mProgress = new TFmProgress(mMain.get());
    mParamList = new TFmParamList(*mDisplay, mMain.get());
    mNewEnsemble = new TDlgNewEnsemble(dialogs, mMain.get());
    mScale->attachDisplay(mDisplay);
    // The series and parameter lists were built with a reference to the display, so the display
    // can learn of them only now.
    mDisplay->attachChoosers(mScale, mSeries, mParamList);
    mParameters->attachStateGrid(mStateGrid);
    // Captures this object, as the ensembleReady connection does, so it must stay where it is; its
    // copying is deleted.
    mOptions->setStateGridOpener([this] { mStateGrid->ShowStates(); });
    QObject::connect(&mMain->newEnsembleItem(), &QAction::triggered, mNewEnsemble, &TDlgNewEnsemble::showDialog);
    // Needs the finished main window, and has to exist before the dialog below can report an
    // ensemble, since that handler uses it.
    mEnsembles = std::make_unique<EnsembleWindowOpener>(dialogs, *mMain);
    // An ensemble run from the dialog is shown as it ends, as Open Ensemble... would show it.
    QObject::connect(mNewEnsemble, &TDlgNewEnsemble::ensembleReady, mNewEnsemble,
                     [this](const QString& folder) { mEnsembles->openEnsemble(folder); });
    mImportDrivers = new TDlgImportDrivers(dialogs, mMain.get());
    QObject::connect(&mMain->importDriversItem(), &QAction::triggered, mImportDrivers, &TDlgImportDrivers::exec);
    QObject::connect(mImportDrivers, &TDlgImportDrivers::driverFileSaved, mImportDrivers,
                     [main](const QString& fileName) { main->nameDriverFile(fileName.toStdString()); });
    // Keeps a reference to the dialogs, which therefore have to outlive the main window.
    QObject::connect(&mMain->exportOutputItem(), &QAction::triggered, mMain.get(),
                     [&dialogs] { exportOutputFile(dialogs); });
    // The entries are matched by place, so their order is part of the call. The scale, series and
    // parameter list windows are not among them; the display was given those above.
    mMain->attachPartners({mOptions, mReload, mDisplay, mAbout, mTrouble, mProgress, mParameters, mStateGrid, mNote,
                           mEnsembles.get()});
}

OstrelWindows::~OstrelWindows()
{
    // Runs before the members are destroyed, so the earlier message service is back and the
    // dialogs have let go of their parent while the main window still exists.
    setMessageService(mPreviousService);
    mDialogs.setParent(nullptr);
}

} // namespace kestrin
