// SPDX-License-Identifier: GPL-3.0-or-later
// The posterior predictive of a sampler's fit: each treatment's measured states run at evenly
// thinned posterior draws, their quantiles on every day without and with the measurement error,
// and the share of the measured points inside the bands.
#pragma once

#include "calibrator/MeasuredTreatments.h"
#include "ensemble/EnsembleNetcdf.h"
#include "fitting/MeasuredSeries.h"
#include "fitting/MeasurementError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// The most posterior draws the predictive is made of by default.
inline constexpr std::size_t kPredictiveDraws = 500;
// The predictive's quantiles, each the linear interpolation between order statistics at
// (n - 1) p (sortedQuantile).
inline constexpr std::array<double, 5> kPredictiveQuantiles = std::to_array(kSeriesQuantiles);

// At most `most` of `count` draws, evenly spaced and in order: draw floor(i * count / most) for
// i from 0 to most - 1; every draw when there are no more than `most`.
std::vector<std::size_t> evenlyThinned(std::size_t count, std::size_t most);

// Each draw's daily runs, on the days of a reference run (`grid`, one per series): a draw's run
// that stopped earlier (at steady state) has no value (NaN) on the days after. The values live
// in memory shared with the worker processes forked after it is made, which store their draws.
class PredictiveRuns {
public:
    PredictiveRuns(std::vector<std::vector<double>> grid, std::size_t draws);
    ~PredictiveRuns();
    PredictiveRuns(PredictiveRuns&& other) noexcept;
    PredictiveRuns& operator=(PredictiveRuns&&) = delete;

    std::size_t drawCount() const { return mDraws; }
    std::size_t seriesCount() const { return mGrid.size(); }
    const std::vector<double>& days(std::size_t series) const { return mGrid[series]; }
    // Draw `draw`'s values of `series` on its days.
    const double* values(std::size_t draw, std::size_t series) const { return valueRow(draw) + mOffsets[series]; }
    // Whether the draw's runs ended well (a draw not stored has not); a draw that did not is
    // left out of the quantiles.
    bool ok(std::size_t draw) const { return status(draw) == kStored; }
    // Whether the draw was stored or marked failed.
    bool done(std::size_t draw) const { return status(draw) != kNotDone; }
    std::size_t failedCount() const;
    // The model's message of the first draw marked failed, or empty.
    std::string firstFailure() const;

    // The values of one draw's run as simulateDaily gives them, matched to the days; or its
    // failure, with the model's message.
    void store(std::size_t draw, const std::vector<MeasuredTreatments::DailyValues>& daily);
    void markFailed(std::size_t draw, const std::string& message);

private:
    static constexpr char kNotDone = 0;
    static constexpr char kStored = 'o';
    static constexpr char kFailed = 'f';
    static constexpr std::size_t kMessageLength = 512;
    double* valueRow(std::size_t draw) const { return reinterpret_cast<double*>(mMemory) + draw * mStride; }
    char& status(std::size_t draw) const;
    char* message(std::size_t draw) const;

    std::vector<std::vector<double>> mGrid;
    std::vector<std::size_t> mOffsets;
    std::size_t mStride = 0;
    std::size_t mDraws = 0;
    std::size_t mBytes = 0;
    char* mMemory = nullptr; // the values, then each draw's status, then each draw's message
};

// Runs every treatment daily at each of `draws` (the fitted parameters' values, `paramIndices`
// into ParamArray, first in each), on `jobs` worker processes, so that the model's globals in
// this process stay as they were and the runs are the same whatever `jobs`. A draw whose run
// fails (a model error) is marked failed. Throws std::runtime_error when a worker ends before
// its draws are done.
PredictiveRuns runPredictiveDraws(MeasuredTreatments& treatments, const std::vector<int>& paramIndices,
                                  const std::vector<std::vector<double>>& draws,
                                  std::vector<std::vector<double>> grid, int jobs);

// One series' quantiles on each of its days, in the order of kPredictiveQuantiles; NaN where no
// draw has a value.
struct PredictiveBand {
    std::vector<double> days;
    std::array<std::vector<double>, 5> simulated;
    std::array<std::vector<double>, 5> withError;
};

struct PosteriorPredictive {
    std::vector<PredictiveBand> bands; // one per series
    std::size_t draws = 0;             // whose runs ended well
    std::size_t failed = 0;
    std::string firstFailure;
};

// The quantiles over the draws that ran well, without and with measurement error: to each
// draw's simulated value a normal deviate of that draw's standard deviation (its fitted error
// factors, the values of each draw after `paramCount` parameters, in `errors`' order), drawn from
// a generator seeded with `seed` in one fixed order: series by series, draw by draw (those that
// ran well), day by day.
PosteriorPredictive posteriorPredictive(const PredictiveRuns& runs, const std::vector<std::vector<double>>& draws,
                                        std::size_t paramCount, const ErrorModel& errors, std::uint64_t seed);

// How many of a series' (or a state's, or all) measured points lie inside the central 50 % and
// 95 % bands with measurement error, bounds included.
struct CoverageRow {
    std::string treatment; // "all" for a state over every treatment, and for the last row
    std::string state;     // "all" for the last row
    std::size_t n = 0;
    std::size_t inside50 = 0;
    std::size_t inside95 = 0;
};

// One row per series, then one per state over every treatment, then every point.
std::vector<CoverageRow> predictiveCoverage(const std::vector<MeasuredSeries>& series,
                                            const PosteriorPredictive& predictive);

// predictive-coverage.csv: treatment,state,n,inside_50,inside_95, the last two as shares of n.
std::string predictiveCoverageCsv(const std::vector<CoverageRow>& rows);

} // namespace kestrin
