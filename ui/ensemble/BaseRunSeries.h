// SPDX-License-Identifier: GPL-3.0-or-later
// The run of the parameter set loaded in the main window, as the ensemble window draws it over
// the bands: its times and the columns of the series it holds, named by their symbols.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

struct BaseRunSeries {
    std::vector<double> times;
    std::vector<std::string> symbols;
    std::vector<std::vector<double>> columns;
    // What it ran, for the legend: "Base run: forest.par, mF = 120"; empty for "Base run".
    std::string label;
};

} // namespace kestrin
