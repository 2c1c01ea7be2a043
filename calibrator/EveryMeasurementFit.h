// SPDX-License-Identifier: GPL-3.0-or-later
// How the parameters a calibration reached fit every measurement of its treatments, not only the
// latest of each segment that the calibration compares: one more run of each treatment from its
// start to its stop, from the batch's initial states, with the simulated values taken at every
// measured day and no output file written.
#pragma once

#include "calibrator/MeasuredData.h"
#include "fitting/FitStatisticsTable.h"
#include "model/stypes.h"

#include <string>
#include <vector>

namespace kestrin {

// Measured values a calibration leaves out: where a treatment has several measurement lines in
// one segment (days 1 to 365, 366 to 730, ...), only the latest line's are compared. (A segment
// starts where the runs of the one before ended, so with a one-day step a measurement on the
// day after a segment's end, as day 366, is compared in none; it is counted as compared here.)
struct UncomparedMeasurements {
    int values = 0; // measured values of the lines left out
    int total = 0;  // every measured value of the file
};
UncomparedMeasurements uncomparedMeasurements(const MeasurementStores& stores);

// "Of the N measured values, M are not compared: ...", or empty when every one is.
std::string uncomparedMeasurementsNotice(const UncomparedMeasurements& uncompared);
// The same for a measured-data file; empty when it cannot be read, which the run then reports.
std::string uncomparedMeasurementsNotice(const std::string& measuredFile);

// The fit statistics of every measured value of the batch's treatments at the parameters that
// ParamArray holds, each treatment run with its batch line's drivers, times, run options and
// state selections from `startStates`. Measurements outside a treatment's run are left out.
// The model's globals are as they were afterwards. Throws the errors of the readers and of the
// runs.
std::vector<FitStatisticsRow> fitOverEveryMeasurement(const std::string& batchFile, const std::string& measuredFile,
                                                      const statearray& startStates);

// The end of a calibration's summary: a heading line and the table of fitOverEveryMeasurement,
// or the line that says why it could not be computed.
std::string everyMeasurementFitText(const std::string& batchFile, const std::string& measuredFile,
                                    const statearray& startStates);

} // namespace kestrin
