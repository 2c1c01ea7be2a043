// SPDX-License-Identifier: GPL-3.0-or-later
// The table of fit statistics: one row per treatment and state, then one per state over every
// treatment (treatment "all"), written as fit-statistics.csv or printed for a terminal.
#pragma once

#include "fitting/FitStatistics.h"
#include "fitting/MeasuredSeries.h"

#include <string>
#include <vector>

namespace kestrin {

inline constexpr const char* kAllTreatments = "all";

struct FitStatisticsRow {
    std::string treatment;
    std::string state;
    FitStatistics statistics;
};

// `simulated` holds one series per measured series, of the same lengths.
std::vector<FitStatisticsRow> fitStatisticsTable(const std::vector<MeasuredSeries>& measured,
                                                 const SimulatedSeries& simulated);

// fit-statistics.csv: columns treatment,state,n,rmse,bias,nse,kge,r,alpha,beta,r2; numbers in
// the shortest form that reads back exactly, undefined ones as nan.
std::string fitStatisticsCsv(const std::vector<FitStatisticsRow>& rows);

// The same table in aligned columns with four significant digits, for a terminal or a window.
std::string fitStatisticsText(const std::vector<FitStatisticsRow>& rows);

} // namespace kestrin
