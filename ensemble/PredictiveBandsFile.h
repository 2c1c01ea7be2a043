// SPDX-License-Identifier: GPL-3.0-or-later
// posterior-predictive.nc read back: for each measured series of a sampled fit, the quantiles of
// the simulated state over the posterior draws, with and without the measurement error, on the
// time coordinate, and the measured points.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kestrin {

struct PredictiveSeries {
    std::string name;      // STATE_TREATMENT, as the file names its variables
    std::string state;     // the name up to its last '_'
    std::string treatment; // after it
    std::string units;     // the variable's units (CF), empty when it has none
    std::string modelUnits;
    // [quantile][time] for the quantiles 0.025, 0.25, 0.5, 0.75 and 0.975, not a number where
    // the treatment does not run.
    std::array<std::vector<double>, 5> bands;
    std::array<std::vector<double>, 5> withError;
    // The share of the measured points inside the 95 % band with the error; NaN when the file
    // does not say.
    double coverage95 = 0.0;
    std::vector<double> measuredDays;
    std::vector<double> measuredValues;
};

struct PredictiveBands {
    std::vector<double> times;
    int draws = 0;
    std::vector<PredictiveSeries> series; // in the file's order of variables
};

// Reads the file. Throws EFileError naming it when it does not open, has no `quantile`
// coordinate of the five quantiles or no `time`, or a series lacks one of its variables.
PredictiveBands readPredictiveBands(const std::string& fileName);

} // namespace kestrin
