// SPDX-License-Identifier: GPL-3.0-or-later
// Running the posterior draws, their quantiles and the coverage of the measured points.
#include "ensemble/PosteriorPredictive.h"

#include "ensemble/EnsembleWorkers.h"
#include "files/FileError.h"
#include "fitting/FitRandom.h"
#include "fitting/PosteriorSummary.h"
#include "model/FloatingPointFaults.h"
#include "model/stypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <sys/mman.h>

namespace kestrin {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kMessageLength = 512;

// `daily`'s values on each of `days`, NaN on a day it does not have.
void matchToDays(const std::vector<double>& days, const MeasuredTreatments::DailyValues& daily, double* out)
{
    std::fill(out, out + days.size(), kMissing);
    for (std::size_t i = 0; i < daily.days.size(); ++i) {
        const auto at = std::lower_bound(days.begin(), days.end(), daily.days[i]);
        if (at != days.end() && *at == daily.days[i])
            out[at - days.begin()] = daily.values[i];
    }
}

// Memory the workers write and this process reads after them.
class SharedMemory {
public:
    explicit SharedMemory(std::size_t bytes) : mBytes(std::max<std::size_t>(bytes, 1))
    {
        mData = mmap(nullptr, mBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (mData == MAP_FAILED)
            throw std::runtime_error("Cannot set aside " + std::to_string(mBytes)
                                     + " bytes for the runs of the posterior draws.");
    }
    ~SharedMemory() { munmap(mData, mBytes); }
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    char* bytes() const { return static_cast<char*>(mData); }

private:
    std::size_t mBytes;
    void* mData = nullptr;
};

class QuietObserver final : public WorkerObserver {
public:
    void memberFinished(bool) override {}
};

std::string shareText(std::size_t inside, std::size_t n)
{
    if (n == 0)
        return "nan";
    char buffer[32];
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
    for (std::size_t i = 0; i < taken; ++i)
        chosen.push_back(taken == count ? i : i * count / most);
    return chosen;
}

PredictiveRuns::PredictiveRuns(std::vector<std::vector<double>> grid, std::size_t draws)
    : mGrid(std::move(grid)), mOk(draws, 1)
{
    for (const std::vector<double>& days : mGrid) {
        mOffsets.push_back(mStride);
        mStride += days.size();
    }
    mValues.assign(draws * mStride, kMissing);
}

std::size_t PredictiveRuns::failedCount() const
{
    return static_cast<std::size_t>(std::count(mOk.begin(), mOk.end(), 0));
}

void PredictiveRuns::store(std::size_t draw, const std::vector<MeasuredTreatments::DailyValues>& daily)
{
    for (std::size_t s = 0; s < mGrid.size(); ++s)
        matchToDays(mGrid[s], daily[s], values(draw, s));
    mOk[draw] = 1;
}

void PredictiveRuns::markFailed(std::size_t draw, const std::string& message)
{
    if (failedCount() == 0)
        mFirstFailure = message;
    mOk[draw] = 0;
}

PredictiveRuns runPredictiveDraws(MeasuredTreatments& treatments, const std::vector<int>& paramIndices,
                                  const std::vector<std::vector<double>>& draws,
                                  std::vector<std::vector<double>> grid, int jobs)
{
    PredictiveRuns runs(std::move(grid), draws.size());
    std::size_t stride = 0;
    for (std::size_t s = 0; s < runs.seriesCount(); ++s)
        stride += runs.days(s).size();
    // Per draw: its values, then whether it ended well and the model's message.
    const std::size_t valueBytes = stride * sizeof(double);
    const std::size_t drawBytes = valueBytes + 1 + kMessageLength;
    const SharedMemory shared(drawBytes * draws.size());

    std::vector<std::size_t> members(draws.size());
    for (std::size_t d = 0; d < draws.size(); ++d)
        members[d] = d;
    const auto runDraw = [&](std::size_t d) {
        char* const slot = shared.bytes() + d * drawBytes;
        for (std::size_t i = 0; i < paramIndices.size(); ++i)
            ParamArray[paramIndices[i]].value = draws[d][i];
        std::string failure;
        try {
            const std::vector<MeasuredTreatments::DailyValues> daily = treatments.simulateDaily();
            auto* values = reinterpret_cast<double*>(slot);
            for (std::size_t s = 0; s < runs.seriesCount(); ++s) {
                matchToDays(runs.days(s), daily[s], values);
                values += runs.days(s).size();
            }
        } catch (const ERunTimeError& error) {
            failure = error.what();
        } catch (const EFloatingPointFault& error) {
            failure = error.what();
        } catch (const EFileError& error) {
            failure = error.what();
        }
        slot[valueBytes] = failure.empty() ? 'o' : 'f';
        std::strncpy(slot + valueBytes + 1, failure.c_str(), kMessageLength - 1);
        return failure.empty();
    };
    QuietObserver observer;
    const WorkerOutcome outcome = runOnWorkers(members, jobs, runDraw, observer);
    if (outcome.workerLost || outcome.stopped || outcome.finished != draws.size())
        throw std::runtime_error("A worker ended before the runs of the posterior draws were done.");

    for (std::size_t d = 0; d < draws.size(); ++d) {
        const char* const slot = shared.bytes() + d * drawBytes;
        if (slot[valueBytes] != 'o') {
            runs.markFailed(d, std::string(slot + valueBytes + 1, strnlen(slot + valueBytes + 1, kMessageLength)));
            continue;
        }
        if (stride > 0)
            std::memcpy(runs.values(d, 0), slot, valueBytes);
    }
    return runs;
}

PosteriorPredictive posteriorPredictive(const PredictiveRuns& runs, const std::vector<std::vector<double>>& draws,
                                        std::size_t paramCount, const ErrorModel& errors, std::uint64_t seed)
{
    PosteriorPredictive predictive;
    predictive.failed = runs.failedCount();
    predictive.draws = runs.drawCount() - predictive.failed;
    predictive.firstFailure = runs.firstFailure();

    // Every draw's values with its error, in the one order the generator is drawn in.
    FitRandom random(seed);
    std::vector<std::vector<double>> noisy(runs.seriesCount());
    for (std::size_t s = 0; s < runs.seriesCount(); ++s)
        noisy[s].assign(runs.drawCount() * runs.days(s).size(), kMissing);
    for (std::size_t d = 0; d < runs.drawCount(); ++d) {
        if (!runs.ok(d))
            continue;
        const std::span<const double> errorFactors = std::span<const double>(draws[d]).subspan(paramCount);
        for (std::size_t s = 0; s < runs.seriesCount(); ++s) {
            const double* values = runs.values(d, s);
            const std::size_t days = runs.days(s).size();
            for (std::size_t t = 0; t < days; ++t) {
                const double deviate = random.normal();
                noisy[s][d * days + t] = values[t] + deviate * errors.sdAt(s, values[t], errorFactors);
            }
        }
    }

    std::vector<double> column;
    std::vector<double> noisyColumn;
    for (std::size_t s = 0; s < runs.seriesCount(); ++s) {
        PredictiveBand band;
        band.days = runs.days(s);
        const std::size_t days = band.days.size();
        for (std::size_t q = 0; q < kPredictiveQuantiles.size(); ++q) {
            band.simulated[q].assign(days, kMissing);
            band.withError[q].assign(days, kMissing);
        }
        for (std::size_t t = 0; t < days; ++t) {
            column.clear();
            noisyColumn.clear();
            for (std::size_t d = 0; d < runs.drawCount(); ++d) {
                if (!runs.ok(d) || std::isnan(runs.values(d, s)[t]))
                    continue;
                column.push_back(runs.values(d, s)[t]);
                noisyColumn.push_back(noisy[s][d * days + t]);
            }
            if (column.empty())
                continue;
            std::sort(column.begin(), column.end());
            std::sort(noisyColumn.begin(), noisyColumn.end());
            for (std::size_t q = 0; q < kPredictiveQuantiles.size(); ++q) {
                band.simulated[q][t] = sortedQuantile(column, kPredictiveQuantiles[q]);
                band.withError[q][t] = sortedQuantile(noisyColumn, kPredictiveQuantiles[q]);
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
            ++row.n;
            const auto at = std::lower_bound(band.days.begin(), band.days.end(), measured.days[i]);
            if (at == band.days.end() || *at != measured.days[i])
                continue; // a day no run reached: outside
            const auto t = static_cast<std::size_t>(at - band.days.begin());
            const double value = measured.values[i];
            row.inside50 += band.withError[1][t] <= value && value <= band.withError[3][t] ? 1 : 0;
            row.inside95 += band.withError[0][t] <= value && value <= band.withError[4][t] ? 1 : 0;
        }
        auto state = std::find_if(states.begin(), states.end(),
                                  [&](const CoverageRow& r) { return r.state == measured.state; });
        if (state == states.end())
            state = states.insert(states.end(), CoverageRow{"all", measured.state});
        for (CoverageRow* total : {&*state, &all}) {
            total->n += row.n;
            total->inside50 += row.inside50;
            total->inside95 += row.inside95;
        }
        rows.push_back(row);
    }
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
