// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrator's windows, created once in their fixed order and kept for the program's life.
// The runner's main window is among them, hidden and disabled.
#pragma once

#include <memory>

namespace kestrin {

class DialogService;
class DravikFitOpener;
class MessageService;
class TDlgReload;
class TFmAbout;
class TFmCalHistory;
class TFmCalMain;
class TFmDisplayData;
class TFmLoopOptions;
class TFmOptions;
class TFmParamList;
class TFmProgress;
class TMainForm;

class DravikWindows {
public:
    // Installs `dialogs` as the message service for as long as the windows exist.
    explicit DravikWindows(DialogService& dialogs);
    ~DravikWindows();
    DravikWindows(const DravikWindows&) = delete;
    DravikWindows& operator=(const DravikWindows&) = delete;

    TFmCalMain& calMain() { return *mCalMain; }
    TMainForm& main() { return *mMain; }
    TFmAbout& about() { return *mAbout; }
    TFmDisplayData& display() { return *mDisplay; }
    TFmProgress& progress() { return *mProgress; }
    TFmLoopOptions& loopOptions() { return *mLoopOptions; }
    TFmCalHistory& history() { return *mHistory; }
    DravikFitOpener& fitOpener() { return *mFitOpener; }

private:
    DialogService& mDialogs;
    MessageService* mPreviousService;
    std::unique_ptr<DravikFitOpener> mFitOpener;
    std::unique_ptr<TFmCalMain> mCalMain; // owns the calibrator's own windows
    std::unique_ptr<TMainForm> mMain;     // owns the runner's
    TFmAbout* mAbout;
    TFmParamList* mParamList;
    TFmOptions* mOptions;
    TDlgReload* mReload;
    TFmDisplayData* mDisplay;
    TFmProgress* mProgress;
    TFmLoopOptions* mLoopOptions;
    TFmCalHistory* mHistory;
};

} // namespace kestrin
