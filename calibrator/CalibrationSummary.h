// SPDX-License-Identifier: GPL-3.0-or-later
// What a calibration came to, told when it ends, the same in the calibrator's window and on
// the command line: the passes, the largest change of the last one, each calibrated
// parameter's start and reached value, and the files written.
#pragma once

#include "calibrator/CalibrationObserver.h"
#include "calibrator/CalibrationRun.h"
#include "calibrator/CalibrationSet.h"
#include "calibrator/ConvergenceWatch.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrin {

class CalibrationSummary final : public CalibrationObserver {
public:
    // CriterionNotMet: a loop that its maximum of passes ended while a parameter still moved
    // as much as the stop criterion.
    enum class Ending { Done, CriterionNotMet, Cancelled, Failed };

    // How a run with `options` that came to `result` ended, when it threw nothing.
    static Ending endingOf(const CalibrationOptions& options, const CalibrationResult& result);

    // Follows a run of the valid entries of `set`.
    explicit CalibrationSummary(const CalibrationSet& set) : mSet(set) {}

    // The run is prepared: ParamArray holds the values the parameters start from.
    void runStarting(double initialTime, double finalTime) override;
    void passEnded(const PassSummary& summary) override;

    // Whether the run got past its preparation: a run refused before has nothing to tell.
    bool started() const { return mStarted; }

    // The loop's stop criterion (a fraction), for the ending CriterionNotMet.
    void setStopCriterion(double criterion) { mStopCriterion = criterion; }

    // "N passes without meeting the stop criterion: the largest change of the last pass was X %,
    // the criterion Y %", for the ending CriterionNotMet.
    std::string criterionNotMetText() const;

    // While the run goes on: the last pass completed and its largest change, and the warning
    // that the calibration is not converging when it is not.
    std::string progressText() const;

    // Why the passes so far are not converging; empty while they may be.
    const std::string& convergenceWarning() const { return mConvergence.warning(); }

    // The summary, one line per fact, with the parameters' values as ParamArray now holds them;
    // `notes` (what the files of a run broken off hold) follow its first line.
    std::string text(Ending ending, const std::vector<std::string>& filesWritten,
                     const std::vector<std::string>& notes = {}) const;

private:
    const CalibrationSet& mSet;
    bool mStarted = false;
    struct CalibratedParameter {
        int index = 0;           // into ParamArray
        double start = 0.0;      // its value at the start
        std::string answers;     // the states it answers, when more than one: "Cf of treatment 1, ..."
    };
    std::vector<CalibratedParameter> mStarts; // each calibrated parameter once, in entry order
    int mPasses = 0;
    double mLastMaxChange = 0.0;
    double mStopCriterion = 0.0;
    ConvergenceWatch mConvergence;
};

} // namespace kestrin
