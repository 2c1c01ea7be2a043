// SPDX-License-Identifier: GPL-3.0-or-later
// ensemble.nc: the chosen series of every member over time in one CF-convention NetCDF file,
// with a `realization` dimension (the Ecological Forecasting Initiative's ensemble convention),
// the series' units as UDUNITS reads them, and their quantiles over the completed members at
// each time.
#pragma once

#include "ensemble/EnsembleFolder.h"

#include <span>
#include <string>
#include <vector>

namespace kestrin {

// The per-time quantiles written beside each series.
inline constexpr double kSeriesQuantiles[] = {0.025, 0.25, 0.5, 0.75, 0.975};

// Writes the file whole (a temporary file renamed over it), NetCDF-4 in the classic model. For
// each series symbol S: S(realization, time) with the member's values, missing (NaN) after a
// failed member stopped, and S_quantile(quantile, time) over the members that ran to the end;
// each with `units` for UDUNITS, `units_description` and the model's own `model_units`. The
// model must be started, for the series' names and units. Throws EFileError.
void writeEnsembleNetcdf(const EnsembleFolder& folder, const std::string& fileName);

// The q-quantile of sorted values, interpolated linearly between order statistics (the usual
// definition in R's type 7 and numpy's default); NaN for no values.
double sortedQuantile(const std::vector<double>& sorted, double q);

// The same quantiles (q increasing) of unsorted values, which it reorders: each order statistic
// found by selection, in time linear in the values, for many quantiles of many values at once.
void selectedQuantiles(std::span<double> values, std::span<const double> qs, std::span<double> quantiles);

} // namespace kestrin
