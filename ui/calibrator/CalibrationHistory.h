// What a calibration run reported, kept for the history window: every parameter update and
// every comparison of simulated with measured values, each with the pass it belongs to.
#pragma once

#include "calibrator/CalibrationObserver.h"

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
    // treatment's parameters; the comparisons keep only them.
    void clear(std::set<std::pair<int, int>> calibratedStates);

    const std::vector<HistoryUpdate>& updates() const { return mUpdates; }
    const std::vector<HistoryComparison>& comparisons() const { return mComparisons; }
    // The pass the next reports belong to.
    int currentPass() const { return mPass; }

    // One table for spreadsheets: a heading line, then a line per parameter update (its new
    // value) and per compared state (simulated and measured), numbers with 15 significant
    // digits and "." as the decimal point.
    std::string csvText() const;

private:
    std::vector<HistoryUpdate> mUpdates;
    std::vector<HistoryComparison> mComparisons;
    std::set<std::pair<int, int>> mCalibratedStates; // (treatment, state index)
    int mPass = 1;
};

} // namespace kestrin
