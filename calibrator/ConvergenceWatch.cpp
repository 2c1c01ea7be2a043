// SPDX-License-Identifier: GPL-3.0-or-later
// Watching a calibration's passes for changes that do not die away.
#include "calibrator/ConvergenceWatch.h"

#include "files/FieldFormats.h"

namespace kestrin {

namespace {

// Judges the largest change of each pass against the one before and the smallest so far, and
// rebuilds the warning every time, so it disappears once the changes improve. Passes must be
// reported in order, and clear() is needed between runs.
std::string percent(double fraction)
{
    return std::string(formatGeneral(fraction * 100, 6).view()) + " %";
}

} // namespace

void ConvergenceWatch::passEnded(int pass, double maxChange)
{
    // An equal or smaller change ends the streak. Changes of 0.02, 0.03 and 0.04 give 0, 1 and 2,
    // so ten growing passes need at least eleven passes.
    mGrowing = pass > 1 && maxChange > mLast ? mGrowing + 1 : 0;
    mLast = maxChange;
    if (mSmallestPass == 0 || maxChange < mSmallest) {
        mSmallest = maxChange;
        mSmallestPass = pass;
    }
    mWarning.clear();
    if (mGrowing >= kGrowingPasses)
        mWarning = "The largest change has grown in each of the last " + std::to_string(mGrowing) + " passes, to "
                   + percent(maxChange) + " in pass " + std::to_string(pass)
                   + ": the calibration is not converging.";
    else if (pass - mSmallestPass >= kPassesWithoutProgress)
        mWarning = "The largest change has not fallen below " + percent(mSmallest) + ", that of pass "
                   + std::to_string(mSmallestPass) + ", in the " + std::to_string(pass - mSmallestPass)
                   + " passes since: the calibration is getting no closer to its stop criterion.";
}

} // namespace kestrin
