// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's windows, created once in their fixed order and kept for the program's life.
#pragma once

#include <memory>

namespace kestrin {

class DialogService;
class EnsembleWindowOpener;
class MessageService;
class TDataForm;
class TDlgImportDrivers;
class TDlgNewEnsemble;
class TDlgReload;
class TDlgScale;
class TFmDisplayData;
class TFmAbout;
class TFmNote;
class TFmOptions;
class TFmParamList;
class TFmParameter;
class TFmProgress;
class TFmSeries;
class TFmTrouble;
class TMainForm;

class OstrelWindows {
public:
    // Installs `dialogs` as the message service for as long as the windows exist.
    explicit OstrelWindows(DialogService& dialogs);
    ~OstrelWindows();
    OstrelWindows(const OstrelWindows&) = delete;
    OstrelWindows& operator=(const OstrelWindows&) = delete;

    TMainForm& main() { return *mMain; }
    TFmOptions& options() { return *mOptions; }
    TDlgReload& reload() { return *mReload; }
    TDlgScale& scale() { return *mScale; }
    TFmParameter& parameters() { return *mParameters; }
    TDataForm& stateGrid() { return *mStateGrid; }
    TFmNote& note() { return *mNote; }
    TFmDisplayData& display() { return *mDisplay; }
    TFmAbout& about() { return *mAbout; }
    TFmTrouble& trouble() { return *mTrouble; }
    TFmProgress& progress() { return *mProgress; }
    TFmSeries& series() { return *mSeries; }
    TFmParamList& paramList() { return *mParamList; }
    TDlgNewEnsemble& newEnsemble() { return *mNewEnsemble; }
    TDlgImportDrivers& importDrivers() { return *mImportDrivers; }
    EnsembleWindowOpener& ensembles() { return *mEnsembles; }

private:
    DialogService& mDialogs;
    MessageService* mPreviousService;
    // Outlives the main window, whose children the ensemble windows are and which tell it when
    // they close.
    std::unique_ptr<EnsembleWindowOpener> mEnsembles;
    std::unique_ptr<TMainForm> mMain; // owns the others, which are its children
    TFmOptions* mOptions;
    TDlgScale* mScale;
    TDlgReload* mReload;
    TFmParameter* mParameters;
    TDataForm* mStateGrid;
    TFmNote* mNote;
    TFmDisplayData* mDisplay;
    TFmAbout* mAbout;
    TFmTrouble* mTrouble;
    TFmProgress* mProgress;
    TFmSeries* mSeries;
    TFmParamList* mParamList;
    TDlgNewEnsemble* mNewEnsemble;
    TDlgImportDrivers* mImportDrivers;
};

} // namespace kestrin
