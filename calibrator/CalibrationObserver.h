// SPDX-License-Identifier: GPL-3.0-or-later
// What a calibration run reports as it goes, for a history chart or a terminal: every
// comparison of simulated with measured values, every parameter update and the end of each
// pass. The reports point into the run's own storage and are valid only during the call.
#pragma once

#include <span>

namespace kestrin {

// One calibrated state of one treatment on its measurement day.
struct StateComparison {
    int stateIndex = 0; // into StateArray
    double simulated = 0.0; // as the output table shows it (6 significant digits), which the update uses
    double measured = 0.0;
    double simulatedInFile = 0.0; // as the output file holds it, with all its digits
};

// The comparison made after a treatment has been run over a segment.
struct SegmentComparison {
    int treatment = 0;
    double segmentStart = 0.0;
    double segmentStop = 0.0;
    int measurementDay = 0;
    std::span<const StateComparison> states;
};

// One calibrated parameter after an update.
struct ParameterValue {
    int entry = 0;      // its entry in the calibration set
    int paramIndex = 0; // into ParamArray
    double value = 0.0; // the new value
    double change = 0.0;
};

// The update of one treatment's parameters, as its calibration log line records it.
struct ParameterUpdate {
    int treatment = 0;
    double time = 0.0; // the model time at the end of the treatment's run
    std::span<const ParameterValue> parameters;
};

// The end of a pass and the figure of its stop test.
struct PassSummary {
    int pass = 0;           // 1 for the first
    double maxChange = 0.0; // the largest relative change of a parameter's last update (a fraction)
    bool anotherPass = false;
    // Every calibrated parameter, in entry order, with its value at the end of the pass.
    std::span<const ParameterValue> parameters;
};

class CalibrationObserver {
public:
    virtual ~CalibrationObserver() = default;
    // The preparation is done: the passes cover the time from initialTime to finalTime, which a
    // progress window shows at the ends of its bar.
    virtual void runStarting(double /*initialTime*/, double /*finalTime*/) {}
    virtual void segmentCompared(const SegmentComparison&) {}
    virtual void parametersUpdated(const ParameterUpdate&) {}
    virtual void passEnded(const PassSummary&) {}
};

} // namespace kestrin
