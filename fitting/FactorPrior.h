// SPDX-License-Identifier: GPL-3.0-or-later
// The prior of one fitted factor: a parameter's range from a ranges file, or the prior of a
// fitted measurement error.
#pragma once

#include <string>

namespace kestrin {

enum class PriorShape {
    Uniform,    // lower, upper
    LogUniform, // lower, upper, both above zero
    Normal,     // mean, standard deviation
    LogNormal,  // mean and standard deviation of the value's natural logarithm
    Triangular, // lower, upper, the peak halfway between
};

struct FactorPrior {
    std::string name;
    PriorShape shape = PriorShape::Uniform;
    double first = 0.0;
    double second = 1.0;

    bool bounded() const { return shape != PriorShape::Normal && shape != PriorShape::LogNormal; }
    // The support's ends: -inf / +inf where the prior has none (0 below a log-normal).
    double lower() const;
    double upper() const;
    bool contains(double value) const { return value >= lower() && value <= upper(); }
    // The value at quantile u (0 < u < 1).
    double quantile(double u) const;
    // The natural logarithm of the density, up to a constant that is the same for every value;
    // -inf outside the support.
    double logDensity(double value) const;
    // The density itself, integrating to 1 over the support; 0 outside it.
    double density(double value) const;
};

} // namespace kestrin
