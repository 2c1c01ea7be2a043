// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the posterior predictive as CF NetCDF.
#include "ensemble/PredictiveNetcdf.h"

#include "ensemble/FitSeriesNetcdf.h"
#include "ensemble/WriterScratch.h"
#include "files/NetcdfWriter.h"

#include <algorithm>
#include <limits>
#include <netcdf.h>

namespace kestrin {

namespace {

// Writes the predictive bands, their coverage shares and the measured points to one NetCDF file.
// The time axis is the union of the bands' days, and onTimes spreads each band over it with NaN
// where the series has no such day. Dimensions, variables and attributes are defined before
// nc_enddef and values are put after it, so the variable ids are kept in between. The file is
// written under a scratch name and renamed last, so an error on the way does not leave a partial
// file under the final name.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

void putInt(const NetcdfWriter& file, int variable, const char* name, std::size_t value)
{
    // Counts above the largest int are held at it, since a plain cast would wrap, possibly to a
    // negative number.
    const int number = static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
    file.check(nc_put_att_int(file.id(), variable, name, NC_INT, 1, &number));
}

void putShares(const NetcdfWriter& file, int variable, const CoverageRow& row)
{
    for (const auto& [name, inside] : {std::pair{"coverage_50", row.inside50}, std::pair{"coverage_95", row.inside95}}) {
        // With no points the share is NaN rather than 0, which would claim that the points all lay
        // outside; 19 of 20 gives 0.95.
        const double share = row.n == 0 ? kMissing : static_cast<double>(inside) / static_cast<double>(row.n);
        file.check(nc_put_att_double(file.id(), variable, name, NC_DOUBLE, 1, &share));
    }
}

// The quantiles of one band on the file's times, quantile by quantile.
std::vector<double> onTimes(const std::array<std::vector<double>, 5>& quantiles, const std::vector<double>& days,
                            const std::vector<double>& times)
{
    std::vector<double> grid(quantiles.size() * times.size(), kMissing);
    for (std::size_t t = 0; t < days.size(); ++t) {
        // `times` must be ascending and hold each of `days`, as no match is checked; the union
        // made by the caller ensures it. With times 0, 1, 2, 3 and days 1, 3, quantile 1 of day 3
        // goes to cell 1 * 4 + 3 = 7, and the cells of times 0 and 2 stay NaN.
        const auto at = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), days[t]) - times.begin());
        for (std::size_t q = 0; q < quantiles.size(); ++q)
            grid[q * times.size() + at] = quantiles[q][t];
    }
    return grid;
}

} // namespace

void writePredictiveNetcdf(const std::string& fileName, const std::vector<MeasuredSeries>& series,
                           const PosteriorPredictive& predictive, const std::vector<CoverageRow>& coverage,
                           const PredictiveProvenance& provenance)
{
    std::vector<std::vector<double>> days;
    for (const PredictiveBand& band : predictive.bands)
        days.push_back(band.days);
    const std::vector<double> times = unionOfDays(days);

    // Declared before `file`, so when something throws the NetCDF file is destroyed first and the
    // scratch guard after it.
    ScratchWriting scratch(fileName);
    NetcdfWriter file(scratch.scratchName(), fileName);
    const int nc = file.id();
    const FitTimeAxis time = defineFitTimeAxis(file, "Posterior predictive of the fit's measured states", times.size());
    putInt(file, NC_GLOBAL, "draws", predictive.draws);
    putInt(file, NC_GLOBAL, "draws_failed", predictive.failed);
    putInt(file, NC_GLOBAL, "posterior_draws", provenance.posteriorDraws);
    putInt(file, NC_GLOBAL, "most_draws", provenance.mostDraws);
    file.text(NC_GLOBAL, "draws_chosen",
              "the posterior draws after burn-in (posterior.csv), thinned evenly to at most most_draws; the draws "
              "whose runs failed (draws_failed) are left out");
    file.text(NC_GLOBAL, "quantile_definition",
              "linear interpolation between the order statistics at (n - 1) p of the n draws (Hyndman and Fan "
              "type 7)");
    file.text(NC_GLOBAL, "measurement_error",
              "each draw's simulated value plus a normal deviate of that draw's standard deviation of the state "
              "(fitted sd:STATE, given SD, or the given percent of the simulated value), drawn series by series, draw by "
              "draw, day by day from mt19937-64 seeded with " + provenance.seed);
    // The last row is the total over the series. With no rows the empty CoverageRow has n = 0, so
    // both shares are written as NaN.
    putShares(file, NC_GLOBAL, coverage.empty() ? CoverageRow{} : coverage.back());

    const int quantileDim = file.dimension("quantile", kPredictiveQuantiles.size());
    const int quantileVar = file.define("quantile", NC_DOUBLE, {quantileDim});
    file.text(quantileVar, "long_name", "probability of the quantile over the posterior draws");
    file.text(quantileVar, "units", "1");

    struct SeriesVariables {
        int simulated = 0;
        int withError = 0;
        MeasuredPointVariables measured;
    };
    std::vector<SeriesVariables> variables;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const MeasuredSeries& one = series[s];
        const std::string name = fitSeriesVariableName(one);
        const std::string what = fitSeriesDescription(one);
        SeriesVariables ids;
        ids.simulated = file.define(name, NC_DOUBLE, {quantileDim, time.dimension});
        writeFitStateAttributes(file, ids.simulated, what + ", simulated, quantiles over the posterior draws", one);
        // The fill value has to be of the variable's own type and set before data are written; as
        // NaN it marks the cells onTimes left unfilled.
        file.check(nc_put_att_double(nc, ids.simulated, "_FillValue", NC_DOUBLE, 1, &kMissing));
        ids.withError = file.define(name + "_with_error", NC_DOUBLE, {quantileDim, time.dimension});
        writeFitStateAttributes(file, ids.withError,
                                what + ", simulated with measurement error, quantiles over the posterior draws", one);
        file.check(nc_put_att_double(nc, ids.withError, "_FillValue", NC_DOUBLE, 1, &kMissing));
        // Needs the rows in predictiveCoverage's order, where row s is series s. The simulated
        // variable gets no shares, as points are counted against the bands with error only.
        putShares(file, ids.withError, coverage[s]);
        ids.measured = defineMeasuredPoints(file, one);
        variables.push_back(ids);
    }
    // Ends define mode; from here on values are put, and nothing more is defined.
    file.check(nc_enddef(nc));

    file.check(nc_put_var_double(nc, time.variable, times.data()));
    file.check(nc_put_var_double(nc, quantileVar, kPredictiveQuantiles.data()));
    for (std::size_t s = 0; s < series.size(); ++s) {
        const PredictiveBand& band = predictive.bands[s];
        // The temporary from onTimes lives until the end of the full statement, so its data stay
        // valid throughout the write.
        file.check(nc_put_var_double(nc, variables[s].simulated, onTimes(band.simulated, band.days, times).data()));
        file.check(nc_put_var_double(nc, variables[s].withError, onTimes(band.withError, band.days, times).data()));
        putMeasuredPoints(file, variables[s].measured, series[s]);
    }
    // Closing comes before the rename because buffered data may be written only then; a failure
    // reported here still leaves the final name untouched.
    file.close();
    scratch.renameIntoPlace();
}

} // namespace kestrin
