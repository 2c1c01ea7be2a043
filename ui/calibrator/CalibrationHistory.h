// SPDX-License-Identifier: GPL-3.0-or-later
// What a calibration run reported, kept for the history window: every parameter update and
// every comparison of simulated with measured values, each with the pass it belongs to.
#pragma once

#include "calibrator/CalibrationObserver.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {

struct HistoryUpdate {
    int pass = 1;
    int treatment = 0;
    double time = 0.0;
    std::vector<ParameterValue> parameters;
};

struct HistoryComparison {
    int pass = 1;
    int treatment = 0;
    int measurementDay = 0;
    std::vector<StateComparison> states;
};

class CalibrationHistory : public CalibrationObserver {
public:
    void segmentCompared(const SegmentComparison& comparison) override;
    void parametersUpdated(const ParameterUpdate& update) override;
    void passEnded(const PassSummary& summary) override;

    // Forgets everything, for a new run whose set pairs these states (by index) with each
    // treatment's parameters, the comparisons keeping only them, and whose entries' parameters
    // start from these values (by entry).
    void clear(std::set<std::pair<int, int>> calibratedStates, std::map<int, double> startValues);

    // The value the entry's parameter started the run from; 0 when it is not calibrated.
    double startValue(int entry) const;
    // The states compared so far, as (treatment, state index), each once, in that order.
    std::vector<std::pair<int, int>> comparedStates() const;

    const std::vector<HistoryUpdate>& updates() const { return mUpdates; }
    const std::vector<HistoryComparison>& comparisons() const { return mComparisons; }
    // The pass the next reports belong to.
    int currentPass() const { return mPass; }

    // One table for spreadsheets: a heading line, then a line per parameter update (its new
    // value) and per compared state (simulated, as the output file holds it, and measured),
    // numbers with 15 significant digits and "." as the decimal point.
    std::string csvText() const;

private:
    std::vector<HistoryUpdate> mUpdates;
    std::vector<HistoryComparison> mComparisons;
    std::set<std::pair<int, int>> mCalibratedStates; // (treatment, state index)
    std::map<int, double> mStartValues;              // by entry
    int mPass = 1;
};

} // namespace kestrin
