// SPDX-License-Identifier: GPL-3.0-or-later
// Quantiles and densities of the priors a fitted factor can have.
#include "fitting/FactorPrior.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

// Turns a prior's shape and its two parameters into the ends of its support, its quantiles and its
// densities. The parameters are the bounds for the bounded shapes, but a mean and standard
// deviation for the normal ones, on the logarithm's scale for the log-normal, so each switch reads
// them by shape. Both density methods test the support through lower() and upper() before any
// formula runs.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double normalQuantile(double u, double mean, double sd)
{
    // The normal quantile is infinite at 0 and 1, which Boost reports as an error by default, so u
    // is moved to the nearest usable value inside the open interval.
    const double tiny = std::numeric_limits<double>::min();
    u = std::clamp(u, tiny, std::nextafter(1.0, 0.0));
    return boost::math::quantile(boost::math::normal_distribution<double>(mean, sd), u);
}

} // namespace

double FactorPrior::lower() const
{
    switch (shape) {
    case PriorShape::Normal:
        return -kInfinity;
    case PriorShape::LogNormal:
        return 0.0;
    default:
        return first;
    }
}

double FactorPrior::upper() const
{
    return bounded() ? second : kInfinity;
}

double FactorPrior::quantile(double u) const
{
    switch (shape) {
    case PriorShape::Uniform:
        return first + u * (second - first);
    case PriorShape::LogUniform:
        // Uniform in the logarithm: bounds 1 and 100 with u = 0.5 give 10.
        return std::exp(std::log(first) + u * (std::log(second) - std::log(first)));
    case PriorShape::Normal:
        return normalQuantile(u, first, second);
    case PriorShape::LogNormal:
        return std::exp(normalQuantile(u, first, second));
    case PriorShape::Triangular: {
        const double width = second - first;
        // Inverts the cumulative function one half at a time; for bounds 0 and 10, u = 0.125 gives
        // 2.5 and u = 0.875 gives 7.5.
        return u < 0.5 ? first + width * std::sqrt(u / 2.0) : second - width * std::sqrt((1.0 - u) / 2.0);
    }
    }
    return first;
}

double FactorPrior::logDensity(double value) const
{
    // Written as a negation so that NaN, which fails every comparison, also counts as outside.
    if (!(value >= lower() && value <= upper()))
        return -kInfinity;
    switch (shape) {
    case PriorShape::Uniform:
        return 0.0;
    case PriorShape::LogUniform:
        return -std::log(value);
    case PriorShape::Normal: {
        const double z = (value - first) / second;
        return -0.5 * z * z;
    }
    case PriorShape::LogNormal: {
        // Zero passes the inclusive support test, but below it would give infinity minus infinity,
        // a NaN.
        if (value <= 0.0)
            return -kInfinity;
        const double z = (std::log(value) - first) / second;
        // The last term comes from the change of variable to the logarithm; it varies with the
        // value, so it cannot be dropped as a constant.
        return -0.5 * z * z - std::log(value);
    }
    case PriorShape::Triangular: {
        const double peak = 0.5 * (first + second);
        const double height = value <= peak ? value - first : second - value;
        return height > 0.0 ? std::log(height) : -kInfinity;
    }
    }
    return 0.0;
}

double FactorPrior::density(double value) const
{
    if (!(value >= lower() && value <= upper()))
        return 0.0;
    constexpr double kRootTwoPi = 2.5066282746310002;
    switch (shape) {
    case PriorShape::Uniform:
        return 1.0 / (second - first);
    case PriorShape::LogUniform:
        return 1.0 / (value * (std::log(second) - std::log(first)));
    case PriorShape::Normal: {
        const double z = (value - first) / second;
        return std::exp(-0.5 * z * z) / (second * kRootTwoPi);
    }
    case PriorShape::LogNormal: {
        if (value <= 0.0)
            return 0.0;
        const double z = (std::log(value) - first) / second;
        return std::exp(-0.5 * z * z) / (value * second * kRootTwoPi);
    }
    case PriorShape::Triangular: {
        // The peak halfway: a height of 2 / width there, falling to 0 at either bound.
        const double halfWidth = 0.5 * (second - first);
        const double peak = first + halfWidth;
        return std::max(0.0, 1.0 - std::abs(value - peak) / halfWidth) / halfWidth;
    }
    }
    return 0.0;
}

} // namespace kestrin
