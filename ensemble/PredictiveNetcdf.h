// SPDX-License-Identifier: GPL-3.0-or-later
// posterior-predictive.nc: the quantiles of each treatment's measured states over a sampler's
// posterior draws, without and with the measurement error, with the measured points, as CF
// NetCDF laid out as fit-series.nc.
#pragma once

#include "ensemble/PosteriorPredictive.h"
#include "fitting/MeasuredSeries.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

// What the file says of where its draws came from.
struct PredictiveProvenance {
    std::size_t posteriorDraws = 0; // the draws after burn-in, before thinning
    std::size_t mostDraws = 0;      // the most it was thinned to
    std::string seed;               // of the measurement error's deviates
};

// On the `time` coordinate (the union of the series' days) and a `quantile` coordinate
// (kPredictiveQuantiles), each series as STATE_TREATMENT(quantile, time) and
// STATE_TREATMENT_with_error(quantile, time), its measured points as fit-series.nc has them,
// the draws and the coverage (`coverage`, as predictiveCoverage gives it) as attributes.
// Written beside and renamed; throws EFileError.
void writePredictiveNetcdf(const std::string& fileName, const std::vector<MeasuredSeries>& series,
                           const PosteriorPredictive& predictive, const std::vector<CoverageRow>& coverage,
                           const PredictiveProvenance& provenance);

} // namespace kestrin
