// SPDX-License-Identifier: GPL-3.0-or-later
// Writing an ensemble's series as CF NetCDF.
#include "ensemble/EnsembleNetcdf.h"

#include "ensemble/Measure.h"
#include "ensemble/MemberResult.h"
#include "ensemble/WriterScratch.h"
#include "files/NetcdfWriter.h"
#include "model/CfUnits.h"
#include "model/stypes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <netcdf.h>
#include <vector>

namespace kestrin {

namespace {

// Writes the members' series and their quantiles into one NetCDF file. A first pass over the
// members finds which completed and takes the time axis, which must be known before the dimensions
// are defined; a second pass loads them again and writes their series in blocks. The quantiles
// come last, from strips of times read back out of the same open file, and use the flags of the
// first pass to leave out members that did not complete. All of it goes to a scratch name, renamed
// only after the file is closed.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// Chunks of 1,024 members by 64 times (512 KiB).
constexpr std::size_t kMembersPerChunk = 1024;
constexpr std::size_t kTimesPerChunk = 64;

// `units` as UDUNITS reads the model's unit text, which is kept beside it with what it counts.
void writeUnits(const NetcdfWriter& file, int variable, const std::string& modelUnits)
{
    // A unit text without a CF counterpart gets no units attribute at all; model_units is written
    // either way.
    if (const std::optional<CfUnit> unit = cfUnitOf(modelUnits)) {
        file.text(variable, "units", std::string(unit->units));
        file.text(variable, "units_description", std::string(unit->meaning));
    }
    file.text(variable, "model_units", modelUnits);
}

} // namespace

// The position counts from 0: for 10, 20, 30, 40 and q = 0.25 it is 0.75, so the result lies three
// quarters of the way from 10 to 20, at 17.5. q must lie from 0 to 1, as the index is not checked.
// At q = 1, or with a single value, above is held at the last index.
double sortedQuantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty())
        return kMissing;
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (position - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// Gives what sortedQuantile gives, without a full sort. qs must not decrease, quantiles needs room
// for as many entries as qs, and values must hold no NaN, which has no place in the ordering that
// nth_element relies on.
void selectedQuantiles(std::span<double> values, std::span<const double> qs, std::span<double> quantiles)
{
    const std::size_t n = values.size();
    // The order statistics below each quantile rise with q, so each selection starts where the
    // last one left the values partitioned.
    std::size_t from = 0;
    for (std::size_t i = 0; i < qs.size(); ++i) {
        if (n == 0) {
            quantiles[i] = kMissing;
            continue;
        }
        const double position = qs[i] * static_cast<double>(n - 1);
        const auto below = static_cast<std::size_t>(std::floor(position));
        std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(from), values.begin() + static_cast<std::ptrdiff_t>(below),
                         values.end());
        // After the selection values[below] is what a full sort would put there and nothing behind
        // it is smaller, so the next order statistic is simply the minimum of the rest. The last
        // value has no successor and stands in for it.
        const double lower = values[below];
        const double upper = below + 1 < n ? *std::min_element(values.begin() + static_cast<std::ptrdiff_t>(below) + 1, values.end())
                                           : lower;
        quantiles[i] = lower + (position - static_cast<double>(below)) * (upper - lower);
        // Starts again at below, not one past it, because two quantiles can share it: with 5
        // values, 0.75 and 0.975 give positions 3 and 3.9, both with below = 3.
        from = below;
    }
}

void writeEnsembleNetcdf(const EnsembleFolder& folder, const std::string& fileName)
{
    const EnsembleSetup& setup = folder.setup();
    const std::size_t members = folder.memberCount();
    // Every member that ran to its end has the same lines; a failed one has fewer.
    std::vector<double> times;
    std::vector<bool> completed(members, false);
    for (std::size_t m = 1; m <= members; ++m) {
        // The whole result, so that a member whose series fails its check counts as not completed.
        const std::optional<MemberResult> result = loadMemberResult(folder, m);
        if (result && result->ok) {
            completed[m - 1] = true;
            if (times.empty())
                times = result->times;
        }
    }

    ScratchWriting scratch(fileName);
    NetcdfWriter file(scratch.scratchName());
    int previousFill = 0;
    // Without prefill, a cell that is never written holds undefined data, so the blocks below must
    // cover the whole of each variable.
    file.check(nc_set_fill(file.id(), NC_NOFILL, &previousFill)); // every value is written
    const int nc = file.id();
    int timeDim = 0;
    int realizationDim = 0;
    int quantileDim = 0;
    // With no completed member the length is 0, which equals NC_UNLIMITED, so time is then an
    // unlimited dimension without records.
    file.check(nc_def_dim(nc, "time", times.size(), &timeDim));
    file.check(nc_def_dim(nc, "realization", members, &realizationDim));
    file.check(nc_def_dim(nc, "quantile", std::size(kSeriesQuantiles), &quantileDim));
    file.text(NC_GLOBAL, "Conventions", "CF-1.8");
    file.text(NC_GLOBAL, "title", "Ensemble of Kestrin Tovara model runs");
    file.text(NC_GLOBAL, "source", "Kestrin Tovara model 6.4.4.3, ostrel-ensemble");
    file.text(NC_GLOBAL, "ensemble_method", std::string(methodName(setup.method)));

    const int timeVar = file.define("time", NC_DOUBLE, {timeDim});
    file.text(timeVar, "standard_name", "time");
    file.text(timeVar, "long_name", "model day");
    file.text(timeVar, "units", "days since 0001-01-01 00:00:00");
    file.text(timeVar, "calendar", "365_day");
    file.text(timeVar, "axis", "T");
    const int realizationVar = file.define("realization", NC_INT, {realizationDim});
    file.text(realizationVar, "standard_name", "realization");
    file.text(realizationVar, "long_name", "ensemble member");
    const int quantileVar = file.define("quantile", NC_DOUBLE, {quantileDim});
    file.text(quantileVar, "long_name", "quantile over the members that ran to the end");
    file.text(quantileVar, "units", "1");

    // A member's series is one row, so the members are written in blocks of whole rows, and
    // the quantiles read back strips of times across all members, a column of chunks each.
    const std::size_t blockMembers = std::clamp<std::size_t>(members, 1, kMembersPerChunk);
    // A chunk must have a length of at least 1 and may not exceed a fixed dimension, hence the
    // clamp: 300 members by 365 times give chunks of 300 by 64.
    const std::size_t stripTimes = std::clamp<std::size_t>(times.size(), 1, kTimesPerChunk);
    const std::size_t seriesChunk[] = {blockMembers, stripTimes};
    std::vector<int> seriesVars;
    std::vector<int> quantileVars;
    for (const std::string& symbol : setup.series) {
        const VariableLabel text = variableLabel(symbol);
        const int variable = file.define(symbol.c_str(), NC_DOUBLE, {realizationDim, timeDim});
        file.check(nc_def_var_chunking(nc, variable, NC_CHUNKED, seriesChunk));
        file.text(variable, "long_name", text.name);
        writeUnits(file, variable, text.units);
        file.check(nc_put_att_double(nc, variable, "_FillValue", NC_DOUBLE, 1, &kMissing));
        seriesVars.push_back(variable);
        const std::string quantileName = symbol + "_quantile";
        const int quantiles = file.define(quantileName.c_str(), NC_DOUBLE, {quantileDim, timeDim});
        file.text(quantiles, "long_name", text.name + ", quantiles over the completed members");
        writeUnits(file, quantiles, text.units);
        file.check(nc_put_att_double(nc, quantiles, "_FillValue", NC_DOUBLE, 1, &kMissing));
        quantileVars.push_back(quantiles);
    }
    // Ends define mode, which the classic model requires before data is written; a new dimension,
    // variable or attribute belongs above this line.
    file.check(nc_enddef(nc));

    file.check(nc_put_var_double(nc, timeVar, times.data()));
    std::vector<int> numbers(members);
    for (std::size_t m = 0; m < members; ++m)
        numbers[m] = static_cast<int>(m + 1);
    file.check(nc_put_var_int(nc, realizationVar, numbers.data()));
    file.check(nc_put_var_double(nc, quantileVar, kSeriesQuantiles));

    // A block of members at a time, so memory does not grow with the ensemble.
    const std::size_t length = times.size();
    // One buffer per series, a row of length values per member, so a member's values start at row
    // * length. 1,024 members by 1,000 times take about 8 MB per series.
    std::vector<std::vector<double>> block(seriesVars.size(), std::vector<double>(blockMembers * length));
    for (std::size_t first = 0; first < members; first += blockMembers) {
        // The last block may be shorter: 2,500 members are written as 1,024, 1,024 and 452, and
        // count keeps the unused rows of the buffer out of the file.
        const std::size_t count = std::min(blockMembers, members - first);
        // The buffers are reused, so the last block's values must go first. What a member does not
        // overwrite stays NaN: one that stopped after 30 of 100 times keeps 70 missing values, and
        // one without a result a whole missing row.
        for (std::vector<double>& values : block)
            std::fill(values.begin(), values.end(), kMissing);
        for (std::size_t row = 0; row < count; ++row) {
            const std::optional<MemberResult> result = loadMemberResult(folder, first + row + 1);
            for (std::size_t s = 0; result && s < seriesVars.size() && s < result->series.size(); ++s)
                std::copy_n(result->series[s].begin(), std::min(length, result->series[s].size()), block[s].begin() + row * length);
        }
        const std::size_t start[] = {first, 0};
        const std::size_t counts[] = {count, length};
        for (std::size_t s = 0; s < seriesVars.size(); ++s)
            file.check(nc_put_vara_double(nc, seriesVars[s], start, counts, block[s].data()));
    }
    // Frees the member buffers before the strips are allocated.
    block.clear();
    // The quantiles, a strip of times at a time, from the values just written.
    std::vector<double> strip(members * stripTimes);
    std::vector<double> atTime;
    std::vector<double> quantiles(std::size(kSeriesQuantiles) * stripTimes);
    std::vector<double> oneTime(std::size(kSeriesQuantiles));
    for (std::size_t s = 0; s < seriesVars.size(); ++s)
        for (std::size_t from = 0; from < length; from += stripTimes) {
            // The library packs what it reads without gaps, so the stride in strip and quantiles
            // is width, not stripTimes. Of 365 times the last strip has 45, and member m's value
            // at t is then at m * 45 + t.
            const std::size_t width = std::min(stripTimes, length - from);
            const std::size_t start[] = {0, from};
            const std::size_t count[] = {members, width};
            if (members > 0)
                file.check(nc_get_vara_double(nc, seriesVars[s], start, count, strip.data()));
            for (std::size_t t = 0; t < width; ++t) {
                atTime.clear();
                for (std::size_t m = 0; m < members; ++m)
                    if (completed[m])
                        atTime.push_back(strip[m * width + t]);
                // This reorders atTime, which is why it is filled afresh for each time.
                selectedQuantiles(atTime, kSeriesQuantiles, oneTime);
                for (std::size_t q = 0; q < oneTime.size(); ++q)
                    quantiles[q * width + t] = oneTime[q];
            }
            const std::size_t qStart[] = {0, from};
            const std::size_t qCount[] = {oneTime.size(), width};
            file.check(nc_put_vara_double(nc, quantileVars[s], qStart, qCount, quantiles.data()));
        }
    // Must come before the rename, so that the file is complete when it takes its final name. An
    // exception further up never reaches the rename.
    file.close();
    scratch.renameIntoPlace();
}

} // namespace kestrin
