// SPDX-License-Identifier: GPL-3.0-or-later
// What a fit's values do to every measurement, for a window or a picture: the fit statistics and
// each treatment's measured states over time, from runs of every treatment at the values, with
// the model's globals kept as they were.
#pragma once

#include "calibrator/SimulatedAndMeasured.h"
#include "ensemble/FitFolder.h"
#include "ensemble/GenerationalSearch.h"
#include "fitting/FitStatisticsTable.h"
#include "fitting/PosteriorSummary.h"

#include <span>
#include <vector>

namespace kestrin {

struct FitAtValues {
    std::vector<FitStatisticsRow> statistics; // as analyse writes them into fit-statistics.csv
    std::vector<SimulatedAndMeasuredPlot> plots;
};

// What a loaded folder's records hold, read without changing the model's globals: the fitted
// factors (FitFolder::factors) and the measures of each evaluation (FitProblem::measureCount).
struct FitShape {
    std::vector<FactorPrior> factors;
    std::size_t measureCount = 0;
};
FitShape fitShapeOf(const FitFolder& folder);

// The values a fit's results are shown at, one per factor: the best so far (an optimiser's), or
// the posterior medians of the second half of the chains (a sampler's), as analyse takes them;
// empty before any evaluation ran to its end, and for a sampler before its first generation.
std::vector<double> fitShownValues(const GenerationalSearch& search);
// The same from a sampler's posterior summary (posteriorSummary of the second half) made already.
std::vector<double> fitShownValues(const GenerationalSearch& search, const std::vector<FactorSummary>& posterior);

// Runs every treatment of the loaded folder at `values` (the parameters', then the fitted
// errors'): once at the measured days for the statistics, once on every day for the plots.
// ParamArray and StateArray are as they were afterwards. Throws the readers' and the runs'
// errors, and std::runtime_error for a run that fails.
FitAtValues fitAtValues(const FitFolder& folder, std::span<const double> values);

} // namespace kestrin
