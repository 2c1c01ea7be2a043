// SPDX-License-Identifier: GPL-3.0-or-later
// The searches a fit's folder runs.
#include "ensemble/GenerationalSearch.h"

#include "fitting/SceUa.h"
#include "fitting/StateText.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrin {

namespace {

// Puts SCE-UA and DREAM(ZS) behind one interface, and builds either from a set-up or from saved
// state text. The caller evaluates the points of pending() and hands their values to tell(), until
// ended() is true. The SCE-UA adapter forwards to its optimiser, which tracks its own best point;
// DreamSearch finds the best itself, by scanning the samples after each value or generation it is
// told. The set-up's method name picks the class, both for a new search and for one read back.
class SceUaSearch final : public GenerationalSearch {
public:
    explicit SceUaSearch(SceUa sce) : mSce(std::move(sce)) {}

    const std::vector<std::vector<double>>& pending() const override { return mSce.pending(); }
    void tell(std::span<const double> values) override { mSce.tell(values); }
    bool ended() const override { return mSce.stop() != SceUaStop::Running; }
    std::string ending() const override
    {
        switch (mSce.stop()) {
        case SceUaStop::Running:
            return {};
        case SceUaStop::MaxEvaluations:
            return "the evaluations allowed (--max-evaluations) are spent";
        case SceUaStop::Converged:
            return "converged: the best objective improved by less than 0.1 % over the last 5 shuffling loops";
        }
        return {};
    }
    std::size_t evaluations() const override { return mSce.evaluations(); }
    const std::vector<double>& best() const override { return mSce.best(); }
    double bestValue() const override { return mSce.bestValue(); }
    std::string state() const override { return mSce.state(); }

private:
    SceUa mSce;
};

} // namespace

DreamSearch::DreamSearch(DreamZs dream) : mDream(std::move(dream))
{
    // A sampler read back from its state may already hold samples, so they are searched here:
    // best() is then right before the first tell().
    findBest();
}

void DreamSearch::tell(std::span<const double> values)
{
    mDream.tell(values);
    findBest();
}

void DreamSearch::tellChain(std::size_t chain, double value)
{
    mDream.tellChain(chain, value);
    // When the call adds no sample, the scan ends at once and the best stands.
    findBest();
}

// Only the samples added since are looked at: the first of the best stays the best.
void DreamSearch::findBest()
{
    // Infinity replaces the member's initial 0.0, which would beat any positive value. Until a
    // sample exists, mSearched stays 0 and bestValue() is infinite.
    if (mSearched == 0)
        mBestValue = std::numeric_limits<double>::infinity();
    const std::vector<ChainSample>& samples = mDream.samples();
    // mSearched lasts between calls, so this relies on samples being appended and never reordered
    // or removed.
    for (; mSearched < samples.size(); ++mSearched) {
        const ChainSample& sample = samples[mSearched];
        // The sign is turned so that lower is better: a log-likelihood of -12.5 and a log-prior of
        // -1.5 give 14.
        const double value = -(sample.logLikelihood + sample.logPrior);
        // A sample of zero density (infinite here) or not a number is passed over; the strict
        // comparison keeps the earlier of two equal draws.
        if (std::isfinite(value) && value < mBestValue) {
            mBestValue = value;
            mBest = sample.x;
        }
    }
}

std::string DreamSearch::ending() const
{
    switch (mDream.stop()) {
    case DreamStop::Running:
        return {};
    case DreamStop::Generations:
        return "every generation asked for (--generations) is done";
    case DreamStop::Converged:
        return "converged: every factor's R-hat is below --until-rhat";
    }
    return {};
}

std::unique_ptr<GenerationalSearch> startSearch(const FitSetup& setup, const std::vector<FactorPrior>& factors)
{
    if (setup.method == "dream") {
        DreamZsSettings settings;
        settings.chains = setup.chains;
        settings.generations = setup.generations;
        settings.untilRhat = setup.untilRhat;
        settings.seed = setup.seed;
        return std::make_unique<DreamSearch>(DreamZs(factors, settings));
    }
    if (setup.method != "sce")
        throw std::invalid_argument("unknown fit method " + setup.method);
    std::vector<double> lower, upper;
    // The bounds go in factor order, so that position i of a point belongs to factors[i].
    for (const FactorPrior& factor : factors) {
        lower.push_back(factor.lower());
        upper.push_back(factor.upper());
    }
    SceUaSettings settings;
    settings.complexes = setup.complexes;
    settings.maxEvaluations = setup.maxEvaluations;
    settings.seed = setup.seed;
    return std::make_unique<SceUaSearch>(SceUa(std::move(lower), std::move(upper), settings));
}

std::unique_ptr<GenerationalSearch> searchFromState(const FitSetup& setup, std::string_view state)
{
    if (setup.method == "dream")
        return std::make_unique<DreamSearch>(DreamZs::fromState(state));
    if (setup.method != "sce")
        throw StateTextError("a state of an unknown fit method " + setup.method);
    return std::make_unique<SceUaSearch>(SceUa::fromState(state));
}

std::unique_ptr<GenerationalSearch> searchFromState(const FitSetup& setup, std::string_view state,
                                                    std::string_view rows)
{
    // The rows are refused, not ignored, since dropping them would lose part of a state without
    // notice.
    if (setup.method != "dream")
        throw StateTextError("rows kept apart from a state of a search that keeps none");
    return std::make_unique<DreamSearch>(DreamZs::fromState(state, rows));
}

} // namespace kestrin
