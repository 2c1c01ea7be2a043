// SPDX-License-Identifier: GPL-3.0-or-later
// Slopes, elasticities and variance shares from the one-at-a-time runs.
#include "ensemble/OneAtATimeIndices.h"

#include "ensemble/OneAtATimeDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kestrin {

namespace {

// Fits a monotone cubic through each factor's seven runs and reads three indices from it.
// oneAtATimeIndices collects the factor's knots by the row order of oneAtATimeDesign,
// monotoneSlopes gives the slopes at the sorted knots, and monotoneSpline carries quantiles of the
// parameter through the curve to get a variance. Variances become shares only after the last
// factor, because their total runs over all the factors kept.
constexpr int kVarianceSamples = 1000;

} // namespace

// Needs at least two knots and no two equal x, since it divides by their distances. The slopes
// start as averages of neighbouring secants and are then limited interval by interval, so that the
// curve does not overshoot between knots.
std::vector<double> monotoneSlopes(const std::vector<double>& x, const std::vector<double>& y)
{
    const std::size_t n = x.size();
    std::vector<double> secant(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k)
        secant[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
    std::vector<double> slope(n);
    slope[0] = secant[0];
    slope[n - 1] = secant[n - 2];
    // Secants of opposite sign mark a local extreme, where the curve has to level off; secants 2
    // and 4 give slope 3.
    for (std::size_t k = 1; k + 1 < n; ++k)
        slope[k] = secant[k - 1] * secant[k] <= 0 ? 0.0 : (secant[k - 1] + secant[k]) / 2;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // A flat interval stays flat only with both end slopes 0, and the divisions below need a
        // secant other than 0.
        if (secant[k] == 0) {
            slope[k] = slope[k + 1] = 0;
            continue;
        }
        const double a = slope[k] / secant[k];
        const double b = slope[k + 1] / secant[k];
        const double length = a * a + b * b;
        // Pulls (a, b) back to the circle of radius 3, inside which the cubic is monotone: a = 3,
        // b = 4 has length 25 and tau 0.6, giving 1.8 and 2.4.
        if (length > 9) {
            const double tau = 3 / std::sqrt(length);
            slope[k] = tau * a * secant[k];
            slope[k + 1] = tau * b * secant[k];
        }
    }
    return slope;
}

double monotoneSpline(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& slopes,
                      double at)
{
    at = std::clamp(at, x.front(), x.back());
    std::size_t k = 0;
    // The bound on k stops at the last interval, so x[k + 1] exists even for the largest `at`.
    while (k + 2 < x.size() && at > x[k + 1])
        ++k;
    const double h = x[k + 1] - x[k];
    const double t = (at - x[k]) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // Cubic Hermite form: t = 0 leaves only y[k] and t = 1 only y[k + 1]. The factor h converts
    // slopes per unit of x to slopes per unit of t.
    return (2 * t3 - 3 * t2 + 1) * y[k] + (t3 - 2 * t2 + t) * h * slopes[k] + (-2 * t3 + 3 * t2) * y[k + 1]
           + (t3 - t2) * h * slopes[k + 1];
}

IndexEstimates oneAtATimeIndices(const Factors& factors, const std::vector<ParameterRange>& ranges,
                                 const UnitDesign& values, std::span<const double> outputs)
{
    IndexEstimates result;
    const std::size_t points = kSigmaQuantiles.size();
    const double medianOutput = outputs[0];
    struct FactorFit {
        std::size_t factor;
        double sensitivity;
        double elasticity;
        double variance;
    };
    std::vector<FactorFit> fits;
    for (std::size_t j = 0; j < static_cast<std::size_t>(factors.count()); ++j) {
        const std::size_t column = static_cast<std::size_t>(
            std::find(factors.factorOfColumn.begin(), factors.factorOfColumn.end(), static_cast<int>(j))
            - factors.factorOfColumn.begin());
        std::vector<std::pair<double, double>> knots{{values.row(0)[column], medianOutput}};
        for (std::size_t p = 0; p < points; ++p) {
            // Row 0 is the median run, so factor 2 at p = 3 is row 1 + 12 + 3 = 16.
            const std::size_t row = 1 + j * points + p;
            knots.emplace_back(values.row(row)[column], outputs[row]);
        }
        bool complete = true;
        for (const auto& knot : knots)
            complete = complete && std::isfinite(knot.second);
        if (!complete) {
            ++result.blocksDropped;
            continue;
        }
        ++result.blocksUsed;
        // The median was put in first; sorting moves it to its place and gives monotoneSlopes its
        // increasing x.
        std::sort(knots.begin(), knots.end());
        std::vector<double> x;
        std::vector<double> y;
        for (const auto& [kx, ky] : knots) {
            x.push_back(kx);
            y.push_back(ky);
        }
        const std::vector<double> slopes = monotoneSlopes(x, y);
        // The exact search succeeds because x holds a copy of this same value.
        const std::size_t median = static_cast<std::size_t>(
            std::find(x.begin(), x.end(), values.row(0)[column]) - x.begin());
        const double sensitivity = slopes[median];
        // The output's spread that this factor's distribution gives through the spline.
        std::vector<double> spread;
        // The midpoints of 1000 equal slices of probability, 0.0005 to 0.9995, cover the
        // distribution without random draws. Those beyond the outermost knots take the end knots'
        // outputs.
        for (int s = 0; s < kVarianceSamples; ++s)
            spread.push_back(monotoneSpline(x, y, slopes, ranges[column].valueAt((s + 0.5) / kVarianceSamples)));
        const double mean = std::accumulate(spread.begin(), spread.end(), 0.0) / kVarianceSamples;
        double variance = 0;
        for (double v : spread)
            variance += (v - mean) * (v - mean);
        // The elasticity has no unit: slope 2 at value 3 with output 12 gives 0.5.
        fits.push_back({j, sensitivity, sensitivity * x[median] / medianOutput, variance / kVarianceSamples});
    }
    double total = 0;
    for (const FactorFit& fit : fits)
        total += fit.variance;
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const FactorFit& fit : fits) {
        const std::string& name = factors.names[fit.factor];
        result.indices.push_back({name, "sensitivity", fit.sensitivity, none, none});
        result.indices.push_back({name, "elasticity", fit.elasticity, none, none});
        // Variances 3 and 1 give shares 0.75 and 0.25. When no factor moves the output the total
        // is 0, and the shares are 0 rather than 0 / 0.
        result.indices.push_back({name, "partial_variance", total > 0 ? fit.variance / total : 0.0, none, none});
    }
    return result;
}

} // namespace kestrin
