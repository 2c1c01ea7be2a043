// SPDX-License-Identifier: GPL-3.0-or-later
// What one-at-a-time runs say of each factor, from a monotone spline through its seven points
// (Fritsch and Carlson's monotone cubic Hermite): the sensitivity (the slope at the median), the
// elasticity (the slope relative to the median's output and value) and the partial variance (the
// share of the output's variance that the factor's distribution, through the spline, explains).
#pragma once

#include "ensemble/Factors.h"
#include "ensemble/IndexEstimates.h"
#include "ensemble/ParameterRange.h"
#include "ensemble/UnitDesign.h"

#include <span>
#include <vector>

namespace kestrin {

// `values` is the design in the parameters' values, `outputs` one per row; a factor with a
// failed member among its points is dropped, and all are when the median run failed. A group's
// slope is taken along its first parameter. The indices have no interval (low and high NaN).
IndexEstimates oneAtATimeIndices(const Factors& factors, const std::vector<ParameterRange>& ranges,
                                 const UnitDesign& values, std::span<const double> outputs);

// The slopes at the knots of Fritsch and Carlson's monotone cubic through (x, y), x increasing.
std::vector<double> monotoneSlopes(const std::vector<double>& x, const std::vector<double>& y);

// The monotone cubic through the knots with those slopes, at `at` (held to the knots' span).
double monotoneSpline(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& slopes,
                      double at);

} // namespace kestrin
