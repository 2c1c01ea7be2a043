// SPDX-License-Identifier: GPL-3.0-or-later
// The measurements of one state in one treatment, in the order of their days: what a fit
// compares the simulated values at the same days with.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

struct MeasuredSeries {
    std::string treatment;
    std::string state;
    std::vector<int> days;
    std::vector<double> values;
};

// The simulated values of every series, in the series' order and each in its days' order.
using SimulatedSeries = std::vector<std::vector<double>>;

} // namespace kestrin
