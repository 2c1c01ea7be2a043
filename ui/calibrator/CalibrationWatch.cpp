// SPDX-License-Identifier: GPL-3.0-or-later
// Passing a calibration's reports to the windows.
#include "ui/calibrator/CalibrationWatch.h"

#include "calibrator/CalibrationSummary.h"
#include "ui/calibrator/TFmCalHistory.h"
#include "ui/shared/NumberText.h"
#include "ui/shared/TFmProgress.h"

#include <utility>

namespace kestrin {

// Passes a run's reports on to the progress window, the history and the summary, and calls back at
// the start and after each pass. It keeps references, the cancel flag included, so what they refer
// to must outlive it; reading the flag through its reference shows a cancel made during the run.
CalibrationWatch::CalibrationWatch(TFmProgress& progress, TFmCalHistory& history, CalibrationSummary& summary,
                                   const bool& cancel, std::function<void()> started, std::function<void()> passed)
    : mProgress(progress),
      mHistory(history),
      mSummary(summary),
      mCancel(cancel),
      mStarted(std::move(started)),
      mPassed(std::move(passed))
{
}

void CalibrationWatch::progress(int percent)
{
    mProgress.progress(percent);
}

void CalibrationWatch::yield()
{
    mProgress.yield();
}

void CalibrationWatch::runStarting(double initialTime, double finalTime)
{
    mSummary.runStarting(initialTime, finalTime);
    // Runs after the summary has the times but before the progress window appears.
    mStarted();
    mProgress.prepare("Dravik run progress", g15Text(initialTime), g15Text(finalTime));
    mProgress.show();
}

void CalibrationWatch::segmentCompared(const SegmentComparison& comparison)
{
    mHistory.segmentCompared(comparison);
}

void CalibrationWatch::parametersUpdated(const ParameterUpdate& update)
{
    mHistory.parametersUpdated(update);
}

void CalibrationWatch::passEnded(const PassSummary& summary)
{
    mSummary.passEnded(summary);
    mHistory.passEnded(summary);
    // Comes last, so the callback finds summary and history up to date, with the history's counter
    // already on the next pass.
    mPassed();
}

} // namespace kestrin
