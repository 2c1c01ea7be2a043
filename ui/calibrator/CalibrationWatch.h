// SPDX-License-Identifier: GPL-3.0-or-later
// What a calibration run started from the calibrator's window reports, passed to the windows
// that show it: once the run is prepared, the progress window with its bar and its Cancel and
// whatever the window does at the start; every update to the history and the summary.
#pragma once

#include "calibrator/CalibrationObserver.h"
#include "engine/RunFeedback.h"

#include <functional>

namespace kestrin {

class CalibrationSummary;
class TFmCalHistory;
class TFmProgress;

class CalibrationWatch final : public RunFeedback, public CalibrationObserver {
public:
    // `cancel` is the window's cancel request; `started` runs once the run is prepared, and
    // `passed` after every pass, once the summary has taken it.
    CalibrationWatch(TFmProgress& progress, TFmCalHistory& history, CalibrationSummary& summary, const bool& cancel,
                     std::function<void()> started, std::function<void()> passed);

    void progress(int percent) override;
    void yield() override;
    bool cancelRequested() override { return mCancel; }

    void runStarting(double initialTime, double finalTime) override;
    void segmentCompared(const SegmentComparison& comparison) override;
    void parametersUpdated(const ParameterUpdate& update) override;
    void passEnded(const PassSummary& summary) override;

private:
    TFmProgress& mProgress;
    TFmCalHistory& mHistory;
    CalibrationSummary& mSummary;
    const bool& mCancel;
    std::function<void()> mStarted;
    std::function<void()> mPassed;
};

} // namespace kestrin
