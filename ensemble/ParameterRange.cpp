// SPDX-License-Identifier: GPL-3.0-or-later
// Quantiles of the distributions a ranges file can give a parameter.
#include "ensemble/ParameterRange.h"

#include <algorithm>
#include <array>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <limits>
#include <utility>

namespace kestrin {

namespace {

// Maps quantiles to values of a parameter's distribution, and distributions to and from their
// keywords. Both lookups read this one table, so a new distribution needs an entry here and a case
// in valueAt; isBounded counts it as bounded unless it is named there.
constexpr std::array<std::pair<std::string_view, Distribution>, 5> kKeywords{{
    {"unif", Distribution::Uniform},
    {"logunif", Distribution::LogUniform},
    {"norm", Distribution::Normal},
    {"lognorm", Distribution::LogNormal},
    {"triang", Distribution::Triangular},
}};

double normalQuantile(double u, double mean, double sd)
{
    // 0 and 1 would give infinities; the design's corners then map to far but finite values.
    const double tiny = std::numeric_limits<double>::min();
    // The two ends are not symmetric: doubles lie far closer together near 0 than near 1, so u = 0
    // lands much further from the mean than u = 1.
    u = std::clamp(u, tiny, std::nextafter(1.0, 0.0));
    return boost::math::quantile(boost::math::normal_distribution<double>(mean, sd), u);
}

} // namespace

bool distributionFromKeyword(std::string_view keyword, Distribution& distribution)
{
    for (const auto& [name, value] : kKeywords)
        if (name == keyword) {
            // Written only on a match, so an unknown keyword leaves the caller's value as it was.
            distribution = value;
            return true;
        }
    return false;
}

std::string_view distributionKeyword(Distribution distribution)
{
    for (const auto& [name, value] : kKeywords)
        if (value == distribution)
            return name;
    return {};
}

bool isBounded(Distribution distribution)
{
    return distribution != Distribution::Normal && distribution != Distribution::LogNormal;
}

double ParameterRange::valueAt(double u) const
{
    switch (distribution) {
    case Distribution::Uniform:
        return first + u * (second - first);
    case Distribution::LogUniform:
        // Even steps in the logarithm: bounds 1 and 100 give 10 at u = 0.5.
        return std::exp(std::log(first) + u * (std::log(second) - std::log(first)));
    case Distribution::Normal:
        return normalQuantile(u, first, second);
    case Distribution::LogNormal:
        return std::exp(normalQuantile(u, first, second));
    case Distribution::Triangular: {
        const double width = second - first;
        // Inverts the distribution function separately on each side of the peak. For bounds 0 and
        // 10, u = 0.125 gives 2.5 and u = 0.875 gives 7.5, and both halves meet at 5.
        return u < 0.5 ? first + width * std::sqrt(u / 2.0) : second - width * std::sqrt((1.0 - u) / 2.0);
    }
    }
    return first;
}

} // namespace kestrin
