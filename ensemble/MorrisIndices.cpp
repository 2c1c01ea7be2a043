// SPDX-License-Identifier: GPL-3.0-or-later
// Elementary effects and their statistics over the complete trajectories.
#include "ensemble/MorrisIndices.h"

#include "ensemble/BootstrapSpread.h"
#include "ensemble/SeededRandom.h"

#include <cmath>
#include <vector>

namespace kestrin {

namespace {

// Reduces the outputs of a Morris design to three measures per factor with bootstrap intervals.
// morrisIndices walks the rows in blocks of g + 1, the order morrisDesign writes them in, and
// takes one elementary effect per factor from each complete block. measuresOf then serves both the
// real effects and every resample of them.
struct MorrisMeasures {
    double mu;
    double muStar;
    double sigma;
};

// Absolute values keep effects of opposite sign from cancelling: 2 and -2 give mu 0 but mu_star 2.
MorrisMeasures measuresOf(const std::vector<double>& effects)
{
    std::vector<double> absolute;
    absolute.reserve(effects.size());
    for (double e : effects)
        absolute.push_back(std::fabs(e));
    return {exactMean(effects), exactMean(absolute), sampleDeviation(effects)};
}

} // namespace

IndexEstimates morrisIndices(const Factors& factors, const UnitDesign& design, std::span<const double> outputs,
                             int resamples, std::uint64_t seed)
{
    const auto g = static_cast<std::size_t>(factors.count());
    const std::size_t rowsPerTrajectory = g + 1;
    IndexEstimates result;
    // effects[j][t]: factor j's elementary effect in the t-th kept trajectory.
    std::vector<std::vector<double>> effects(g);
    for (std::size_t start = 0; start + rowsPerTrajectory <= outputs.size(); start += rowsPerTrajectory) {
        bool complete = true;
        for (std::size_t r = start; r < start + rowsPerTrajectory; ++r)
            complete = complete && std::isfinite(outputs[r]);
        // Dropping the whole trajectory keeps all effects[j] the same length, so that an index t
        // means the same trajectory for every factor; the resampling below depends on it.
        if (!complete) {
            ++result.blocksDropped;
            continue;
        }
        for (std::size_t r = start + 1; r < start + rowsPerTrajectory; ++r) {
            const auto before = design.row(r - 1);
            const auto after = design.row(r);
            // The first column that changed identifies the factor. The other columns of a group
            // moved in the same step, and the break keeps them from adding a second effect.
            for (std::size_t c = 0; c < design.columns; ++c)
                if (after[c] != before[c]) {
                    // The signed step makes up and down moves agree: an output going from 5 to 3
                    // while x goes from 1 to 1/3 gives 3.
                    const double effect = (outputs[r] - outputs[r - 1]) / (after[c] - before[c]);
                    effects[static_cast<std::size_t>(factors.factorOfColumn[c])].push_back(effect);
                    break;
                }
        }
        ++result.blocksUsed;
    }
    // Without a complete trajectory there is nothing to draw from or average, so the result has no
    // indices.
    if (result.blocksUsed == 0)
        return result;

    SeededRandom random(seed);
    std::vector<std::vector<MorrisMeasures>> resampled(g);
    std::vector<double> drawn(result.blocksUsed);
    for (int r = 0; r < resamples; ++r) {
        // Whole trajectories are drawn with replacement, and one draw serves all factors.
        std::vector<std::size_t> sample(result.blocksUsed);
        for (std::size_t& t : sample)
            t = random.below(result.blocksUsed);
        for (std::size_t j = 0; j < g; ++j) {
            for (std::size_t t = 0; t < sample.size(); ++t)
                drawn[t] = effects[j][sample[t]];
            resampled[j].push_back(measuresOf(drawn));
        }
    }

    for (std::size_t j = 0; j < g; ++j) {
        const MorrisMeasures m = measuresOf(effects[j]);
        // The interval is centred on the value from the real effects; the resamples set only its
        // half width.
        auto add = [&](const char* index, double value, double MorrisMeasures::*field) {
            std::vector<double> estimates;
            for (const MorrisMeasures& s : resampled[j])
                estimates.push_back(s.*field);
            const double half = bootstrapHalfWidth(estimates);
            result.indices.push_back({factors.names[j], index, value, value - half, value + half});
        };
        add("mu", m.mu, &MorrisMeasures::mu);
        add("mu_star", m.muStar, &MorrisMeasures::muStar);
        add("sigma", m.sigma, &MorrisMeasures::sigma);
    }
    return result;
}

} // namespace kestrin
