// SPDX-License-Identifier: GPL-3.0-or-later
// Goodness-of-fit statistics of simulated against measured values: each one a small pure
// function of the two series, pairs taken in order. A statistic that is undefined for the values
// (no values, or no spread where it divides by one) is NaN.
#pragma once

#include <cstddef>
#include <span>

namespace kestrin {

double rootMeanSquareError(std::span<const double> simulated, std::span<const double> measured);
// The mean of simulated - measured.
double meanBias(std::span<const double> simulated, std::span<const double> measured);
// Nash–Sutcliffe efficiency: 1 - sum (sim - obs)^2 / sum (obs - mean obs)^2.
double nashSutcliffe(std::span<const double> simulated, std::span<const double> measured);
// Pearson's correlation coefficient.
double correlation(std::span<const double> simulated, std::span<const double> measured);

// Kling–Gupta efficiency (Gupta et al. 2009) with its three parts.
struct KlingGupta {
    double kge = 0.0;
    double r = 0.0;     // correlation
    double alpha = 0.0; // sd of simulated / sd of measured, population standard deviations
    double beta = 0.0;  // mean of simulated / mean of measured
};
KlingGupta klingGupta(std::span<const double> simulated, std::span<const double> measured);

// Every statistic of one pair of series.
struct FitStatistics {
    std::size_t n = 0;
    double rmse = 0.0;
    double bias = 0.0;
    double nse = 0.0;
    KlingGupta kge;
    double r2 = 0.0; // the square of the correlation
};
FitStatistics fitStatistics(std::span<const double> simulated, std::span<const double> measured);

} // namespace kestrin
