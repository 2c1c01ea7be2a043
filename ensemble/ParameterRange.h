// SPDX-License-Identifier: GPL-3.0-or-later
// One varied parameter of an ensemble: its symbol, its distribution and the group it moves with.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

enum class Distribution {
    Uniform,    // unif: lower, upper
    LogUniform, // logunif: lower, upper, both above zero
    Normal,     // norm: mean, standard deviation
    LogNormal,  // lognorm: mean and standard deviation of the value's natural logarithm
    Triangular, // triang: lower, upper, the peak halfway between
};

// The distribution named by its keyword in a ranges file (unif, logunif, norm, lognorm, triang);
// false when the text names none.
bool distributionFromKeyword(std::string_view keyword, Distribution& distribution);
std::string_view distributionKeyword(Distribution distribution);

// True for the distributions whose values stay between two finite bounds.
bool isBounded(Distribution distribution);

struct ParameterRange {
    std::string symbol;
    int paramIndex = 0; // into ParamArray
    double first = 0.0; // lower bound, or mean
    double second = 0.0; // upper bound, or standard deviation
    Distribution distribution = Distribution::Uniform;
    std::string group; // empty: the parameter is a factor of its own

    // The value at quantile `u` of the distribution (0 <= u <= 1). The ends of an unbounded
    // distribution are moved in to the nearest representable quantile, so no value is infinite.
    double valueAt(double u) const;

    // The value at the middle quantile, which one-at-a-time runs hold the others at.
    double median() const { return valueAt(0.5); }
};

} // namespace kestrin
