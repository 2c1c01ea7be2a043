// SPDX-License-Identifier: GPL-3.0-or-later
// Tells from the largest change of each pass when a looping calibration is not converging: the
// change has grown in each of many passes in a row, or has not come back down to its smallest
// for many passes (an oscillation, or changes that have settled above the stop criterion).
#pragma once

#include <string>

namespace kestrin {

class ConvergenceWatch {
public:
    static constexpr int kGrowingPasses = 10;
    static constexpr int kPassesWithoutProgress = 50;

    // The end of pass `pass` (1 for the first), with its stop test's figure (a fraction).
    void passEnded(int pass, double maxChange);

    // One sentence saying why the calibration is not converging, or getting no closer to its
    // stop criterion, as of the last pass; empty while it may.
    const std::string& warning() const { return mWarning; }

    void clear() { *this = ConvergenceWatch(); }

private:
    double mLast = 0.0;
    int mGrowing = 0; // passes in a row whose change is larger than the one before
    double mSmallest = 0.0;
    int mSmallestPass = 0;
    std::string mWarning;
};

} // namespace kestrin
