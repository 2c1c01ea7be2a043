// SPDX-License-Identifier: GPL-3.0-or-later
// A measure's spread over the members: its mean, standard deviation and quantiles, and whether
// it varies enough for indices of it to mean anything.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace kestrin {

// Below this coefficient of variation a measure is taken as constant: what is left is the
// integrator's noise, whose indices say nothing about the parameters.
inline constexpr double kHardlyVaries = 1e-6;

struct MeasureSpread {
    std::size_t members = 0; // the members with a value
    double mean = 0.0;
    double deviation = 0.0;  // the sample standard deviation
    double meanLow = 0.0;    // the mean's 95 % interval (normal, from the standard error)
    double meanHigh = 0.0;
    std::array<double, 5> quantiles{}; // at kSeriesQuantiles

    double variation() const; // the coefficient of variation, deviation / |mean|
    bool hardlyVaries() const;
};

// The spread of the finite values of `outputs`; a value that is not finite is a failed member's.
MeasureSpread measureSpread(std::span<const double> outputs);

} // namespace kestrin
