// SPDX-License-Identifier: GPL-3.0-or-later
// Running the posterior draws, their quantiles and the coverage of the measured points.
#include "ensemble/PosteriorPredictive.h"

#include "ensemble/EnsembleWorkers.h"
#include "files/FileError.h"
#include "fitting/FitRandom.h"
#include "model/FloatingPointFaults.h"
#include "model/stypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <utility>
#include <sys/mman.h>

namespace kestrin {

namespace {

// Runs the model at the posterior draws in worker processes and turns the runs into quantile bands
// and coverage counts. runPredictiveDraws makes the shared PredictiveRuns before the workers
// start, so what they put there through store or markFailed is visible to the calling process.
// posteriorPredictive then adds the error deviates and takes quantiles day by day, and
// predictiveCoverage sets the measured points against those bands. Series are paired by position
// alone: index s must mean the same series in the grid, the bands, the error model and the
// measured series.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// `daily`'s values on each of `days`, NaN on a day it does not have.
void matchToDays(const std::vector<double>& days, const MeasuredTreatments::DailyValues& daily, double* out)
{
    // The shared memory starts as zeros, so without this fill a day the run did not reach would
    // read as a simulated 0.
    std::fill(out, out + days.size(), kMissing);
    for (std::size_t i = 0; i < daily.days.size(); ++i) {
        // The search needs `days` ascending, and a day matches only when exactly equal. With days
        // 0, 1, 2, 3 and a run on 0, 1, 5, the value of day 5 is dropped and days 2 and 3 stay
        // NaN.
        const auto at = std::lower_bound(days.begin(), days.end(), daily.days[i]);
        if (at != days.end() && *at == daily.days[i])
            out[at - days.begin()] = daily.values[i];
    }
}

std::string shareText(std::size_t inside, std::size_t n)
{
    // Dividing 0 by 0 would give a NaN whose sign, and so its text, depends on the platform.
    if (n == 0)
        return "nan";
    char buffer[32];
    // to_chars ignores the locale and writes the shortest text that reads back as the same double
    // (19 of 20 gives 0.95), which fits in 32 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer,
                                      static_cast<double>(inside) / static_cast<double>(n));
    return std::string(buffer, result.ptr);
}

} // namespace

std::vector<std::size_t> evenlyThinned(std::size_t count, std::size_t most)
{
    std::vector<std::size_t> chosen;
    const std::size_t taken = std::min(count, most);
    chosen.reserve(taken);
    // With count 10 and most 4 the picks are 0, 2, 5 and 7. Thinning happens only when count
    // exceeds most, so the step is above 1 and no draw is picked twice; with most 0 the loop, and
    // its division, is not entered.
    for (std::size_t i = 0; i < taken; ++i)
        chosen.push_back(taken == count ? i : i * count / most);
    return chosen;
}

PredictiveRuns::PredictiveRuns(std::vector<std::vector<double>> grid, std::size_t draws)
    : mGrid(std::move(grid)), mDraws(draws)
{
    // A draw's row holds its series end to end: series of 3 and 5 days get offsets 0 and 3 and a
    // stride of 8.
    for (const std::vector<double>& days : mGrid) {
        mOffsets.push_back(mStride);
        mStride += days.size();
    }
    // The doubles come first, where the page-aligned start keeps them aligned. With 2 draws and a
    // stride of 8 the values take 128 bytes, the statuses start at byte 128, the messages at 130,
    // and the whole is 1154 bytes. At least 1 is asked for because mmap refuses a length of zero.
    mBytes = std::max<std::size_t>(draws * (mStride * sizeof(double) + 1 + kMessageLength), 1);
    // MAP_SHARED is essential: in a private mapping a forked worker's writes would go to its own
    // copy of the pages and the parent would see no draw done.
    void* memory = mmap(nullptr, mBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::runtime_error("Cannot set aside " + std::to_string(mBytes)
                                 + " bytes for the runs of the posterior draws.");
    mMemory = static_cast<char*>(memory); // zeros: no draw done
}

// Taking the pointer out of `other` leaves the mapping with one owner, so the moved-from object's
// destructor does not unmap it.
PredictiveRuns::PredictiveRuns(PredictiveRuns&& other) noexcept
    : mGrid(std::move(other.mGrid)), mOffsets(std::move(other.mOffsets)), mStride(other.mStride),
      mDraws(other.mDraws), mBytes(other.mBytes), mMemory(std::exchange(other.mMemory, nullptr))
{
}

PredictiveRuns::~PredictiveRuns()
{
    if (mMemory)
        munmap(mMemory, mBytes);
}

char& PredictiveRuns::status(std::size_t draw) const
{
    return mMemory[mDraws * mStride * sizeof(double) + draw];
}

char* PredictiveRuns::message(std::size_t draw) const
{
    return mMemory + mDraws * (mStride * sizeof(double) + 1) + draw * kMessageLength;
}

std::size_t PredictiveRuns::failedCount() const
{
    std::size_t failed = 0;
    for (std::size_t d = 0; d < mDraws; ++d)
        failed += status(d) == kFailed ? 1 : 0;
    return failed;
}

std::string PredictiveRuns::firstFailure() const
{
    // Goes by draw number, not by the time of failure, so the message does not depend on how the
    // workers shared the draws.
    for (std::size_t d = 0; d < mDraws; ++d)
        if (status(d) == kFailed)
            return std::string(message(d), strnlen(message(d), kMessageLength));
    return {};
}

void PredictiveRuns::store(std::size_t draw, const std::vector<MeasuredTreatments::DailyValues>& daily)
{
    // `daily` needs one entry per series in the grid's order. The status is set after the values,
    // so a worker that ends partway leaves the draw not done.
    for (std::size_t s = 0; s < mGrid.size(); ++s)
        matchToDays(mGrid[s], daily[s], valueRow(draw) + mOffsets[s]);
    status(draw) = kStored;
}

void PredictiveRuns::markFailed(std::size_t draw, const std::string& message)
{
    // At most 511 characters are copied, so the last byte keeps the mapping's zero and ends the
    // text.
    std::strncpy(this->message(draw), message.c_str(), kMessageLength - 1);
    status(draw) = kFailed;
}

PredictiveRuns runPredictiveDraws(MeasuredTreatments& treatments, const std::vector<int>& paramIndices,
                                  const std::vector<std::vector<double>>& draws,
                                  std::vector<std::vector<double>> grid, int jobs)
{
    PredictiveRuns runs(std::move(grid), draws.size());
    std::vector<std::size_t> members(draws.size());
    for (std::size_t d = 0; d < draws.size(); ++d)
        members[d] = d;
    // In a worker: its own copy of the model's globals, the runs' memory shared.
    const auto runDraw = [&](std::size_t d) {
        // The same parameters are overwritten for each draw, so none keeps a value from the draw
        // run before it. Entries of the draw beyond `paramIndices` are not model parameters;
        // posteriorPredictive reads them as error factors.
        for (std::size_t i = 0; i < paramIndices.size(); ++i)
            ParamArray[paramIndices[i]].value = draws[d][i];
        // Only these three exceptions make a failed draw; another type leaves the lambda uncaught
        // here.
        try {
            runs.store(d, treatments.simulateDaily());
            return true;
        } catch (const ERunTimeError& error) {
            runs.markFailed(d, error.what());
        } catch (const EFloatingPointFault& error) {
            runs.markFailed(d, error.what());
        } catch (const EFileError& error) {
            runs.markFailed(d, error.what());
        }
        return false;
    };
    QuietObserver observer;
    const WorkerOutcome outcome = runOnWorkers(members, jobs, runDraw, observer);
    // A failed draw counts as done. Checking the statuses as well as the outcome ensures that
    // callers never get runs with an untouched draw in them.
    bool whole = !outcome.workerLost && !outcome.stopped;
    for (std::size_t d = 0; d < draws.size(); ++d)
        whole = whole && runs.done(d);
    if (!whole)
        throw std::runtime_error("A worker ended before the runs of the posterior draws were done.");
    return runs;
}

PosteriorPredictive posteriorPredictive(const PredictiveRuns& runs, const std::vector<std::vector<double>>& draws,
                                        std::size_t paramCount, const ErrorModel& errors, std::uint64_t seed)
{
    PosteriorPredictive predictive;
    predictive.failed = runs.failedCount();
    predictive.draws = runs.drawCount() - predictive.failed;
    predictive.firstFailure = runs.firstFailure();

    // Series by series, each draw's values with its error, in the one order the generator is
    // drawn in; then the quantiles of each day over the draws.
    FitRandom random(seed);
    std::vector<double> noisy;
    std::vector<double> column;
    std::vector<double> noisyColumn;
    std::array<double, kPredictiveQuantiles.size()> simulated{};
    std::array<double, kPredictiveQuantiles.size()> withError{};
    for (std::size_t s = 0; s < runs.seriesCount(); ++s) {
        PredictiveBand band;
        band.days = runs.days(s);
        const std::size_t days = band.days.size();
        // Laid out draw by draw: day t of draw d is at d * days + t. Rows of failed draws stay
        // NaN.
        noisy.assign(runs.drawCount() * days, kMissing);
        for (std::size_t d = 0; d < runs.drawCount(); ++d) {
            if (!runs.ok(d))
                continue;
            // `draws` must be the list the runs were made from, in the same order, with at least
            // `paramCount` values in each draw.
            const std::span<const double> errorFactors = std::span<const double>(draws[d]).subspan(paramCount);
            const double* values = runs.values(d, s);
            for (std::size_t t = 0; t < days; ++t) {
                // A deviate is taken even where the value is NaN, so a run that stopped early does
                // not shift the deviates of the draws after it. The sum is then NaN too.
                const double deviate = random.normal();
                noisy[d * days + t] = values[t] + deviate * errors.sdAt(s, values[t], errorFactors);
            }
        }
        for (std::size_t q = 0; q < kPredictiveQuantiles.size(); ++q) {
            band.simulated[q].assign(days, kMissing);
            band.withError[q].assign(days, kMissing);
        }
        for (std::size_t t = 0; t < days; ++t) {
            column.clear();
            noisyColumn.clear();
            // The number of draws behind a quantile can differ from day to day, as runs without a
            // value on the day are passed over in both columns.
            for (std::size_t d = 0; d < runs.drawCount(); ++d) {
                if (!runs.ok(d) || std::isnan(runs.values(d, s)[t]))
                    continue;
                column.push_back(runs.values(d, s)[t]);
                noisyColumn.push_back(noisy[d * days + t]);
            }
            if (column.empty())
                continue;
            // With 11 values the 0.025 quantile is at position 10 * 0.025 = 0.25, a quarter of the
            // way from the smallest to the next.
            selectedQuantiles(column, kPredictiveQuantiles, simulated);
            selectedQuantiles(noisyColumn, kPredictiveQuantiles, withError);
            for (std::size_t q = 0; q < kPredictiveQuantiles.size(); ++q) {
                band.simulated[q][t] = simulated[q];
                band.withError[q][t] = withError[q];
            }
        }
        predictive.bands.push_back(std::move(band));
    }
    return predictive;
}

std::vector<CoverageRow> predictiveCoverage(const std::vector<MeasuredSeries>& series,
                                            const PosteriorPredictive& predictive)
{
    std::vector<CoverageRow> rows;
    std::vector<CoverageRow> states;
    CoverageRow all{"all", "all"};
    for (std::size_t s = 0; s < series.size(); ++s) {
        const MeasuredSeries& measured = series[s];
        const PredictiveBand& band = predictive.bands[s];
        CoverageRow row{measured.treatment, measured.state};
        for (std::size_t i = 0; i < measured.days.size(); ++i) {
            // Counted before the day is looked up, so a point on a day missing from the band
            // lowers the share instead of vanishing from it.
            ++row.n;
            const auto at = std::lower_bound(band.days.begin(), band.days.end(), measured.days[i]);
            if (at == band.days.end() || *at != measured.days[i])
                continue; // a day no run reached: outside
            const auto t = static_cast<std::size_t>(at - band.days.begin());
            const double value = measured.values[i];
            // Entries 1 and 3 bound the central 50 % and entries 0 and 4 the central 95 %. A NaN
            // bound makes the comparison false, so the point counts as outside.
            row.inside50 += band.withError[1][t] <= value && value <= band.withError[3][t] ? 1 : 0;
            row.inside95 += band.withError[0][t] <= value && value <= band.withError[4][t] ? 1 : 0;
        }
        auto state = std::find_if(states.begin(), states.end(),
                                  [&](const CoverageRow& r) { return r.state == measured.state; });
        if (state == states.end())
            state = states.insert(states.end(), CoverageRow{"all", measured.state});
        // The pointer to the state's row is taken after the insertion, which may have moved the
        // rows of `states`.
        for (CoverageRow* total : {&*state, &all}) {
            total->n += row.n;
            total->inside50 += row.inside50;
            total->inside95 += row.inside95;
        }
        rows.push_back(row);
    }
    // writePredictiveNetcdf relies on this order: row s belongs to series s, and the last row is
    // the total.
    rows.insert(rows.end(), states.begin(), states.end());
    rows.push_back(all);
    return rows;
}

std::string predictiveCoverageCsv(const std::vector<CoverageRow>& rows)
{
    std::string text = "treatment,state,n,inside_50,inside_95\n";
    for (const CoverageRow& row : rows)
        text += row.treatment + ',' + row.state + ',' + std::to_string(row.n) + ',' + shareText(row.inside50, row.n)
                + ',' + shareText(row.inside95, row.n) + '\n';
    return text;
}

} // namespace kestrin
