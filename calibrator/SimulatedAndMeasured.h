// SPDX-License-Identifier: GPL-3.0-or-later
// Each treatment's measured states over time at the parameters ParamArray holds: the state's
// value on every day of one run of the treatment, beside its measurements, one plot per
// treatment and state, as the calibrator's Simulated and Measured view draws them.
#pragma once

#include "model/stypes.h"

#include <string>
#include <vector>

namespace kestrin {

struct SimulatedAndMeasuredPlot {
    std::string treatment; // the treatment's number
    std::string state;     // the state's symbol
    std::string title;     // "Treatment 1: Cf, Foliar carbon (g C m-2)"
    std::string axisLabel; // "Cf (g C m-2)"
    std::vector<double> days;
    std::vector<double> simulated; // on each of `days`
    std::vector<double> measuredDays;
    std::vector<double> measured;
};

// The plots of every treatment and state that the measured-data file measures, in batch-line
// order and each treatment's states in the order of their first measurement. Each treatment is
// run once as its batch line says (its drivers, times, run options and state selections) from
// `startStates`; measurements outside its run are left out. The model's globals are as they
// were afterwards. Throws the errors of the readers and of the runs.
std::vector<SimulatedAndMeasuredPlot> simulatedAndMeasured(const std::string& batchFile,
                                                           const std::string& measuredFile,
                                                           const statearray& startStates);

// The same at the parameters and initial states of the batch's parameter file (its last line's),
// where a calibration of the batch starts; ParamArray is as it was afterwards. Throws as above,
// and the parameter file's reading errors.
std::vector<SimulatedAndMeasuredPlot> simulatedAndMeasuredAtBatchStart(const std::string& batchFile,
                                                                       const std::string& measuredFile);

} // namespace kestrin
