// SPDX-License-Identifier: GPL-3.0-or-later
// An optimiser or sampler as a fit's folder runs it: it asks for a generation of points at a
// time, is told their values, and its whole state is a text the folder keeps between
// generations. SCE-UA is one; a sampler plugs in the same way.
#pragma once

#include "ensemble/FitSetup.h"
#include "fitting/DreamZs.h"
#include "fitting/FactorPrior.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class GenerationalSearch {
public:
    virtual ~GenerationalSearch() = default;

    // The points of the next generation; empty once ended.
    virtual const std::vector<std::vector<double>>& pending() const = 0;
    // The value of each pending point, in its order; not a number for a failed evaluation.
    virtual void tell(std::span<const double> values) = 0;

    virtual bool ended() const = 0;
    // Why it ended, in words; empty while it runs.
    virtual std::string ending() const = 0;
    virtual std::size_t evaluations() const = 0;
    // The best point so far and its value (a minimum), or an empty point before any.
    virtual const std::vector<double>& best() const = 0;
    virtual double bestValue() const = 0;

    virtual std::string state() const = 0;

    // A search whose state grows with every generation keeps what grows apart, as rows of text
    // appended generation after generation: how many rows it has, those from `first` on, and the
    // state without them. A search that keeps none has the whole of its state in the last.
    virtual bool keepsRowsApart() const { return false; }
    virtual std::size_t rowsApart() const { return 0; }
    virtual std::string rowsText(std::size_t /*first*/) const { return {}; }
    virtual std::string stateWithoutRows() const { return state(); }
};

// DREAM(ZS) as a search: told log-likelihoods; its best is the draw of the highest posterior
// density, its value that density's negative logarithm (up to a constant).
class DreamSearch final : public GenerationalSearch {
public:
    explicit DreamSearch(DreamZs dream);

    const std::vector<std::vector<double>>& pending() const override { return mDream.pending(); }
    void tell(std::span<const double> values) override;
    // The log-likelihood of one chain's pending proposal (DreamZs::tellChain).
    void tellChain(std::size_t chain, double value);
    bool ended() const override { return mDream.stop() != DreamStop::Running; }
    std::string ending() const override;
    // The runs made: proposals outside the prior count as none.
    std::size_t evaluations() const override { return mDream.runs(); }
    const std::vector<double>& best() const override { return mBest; }
    double bestValue() const override { return mBestValue; }
    std::string state() const override { return mDream.state(); }
    bool keepsRowsApart() const override { return true; }
    std::size_t rowsApart() const override { return mDream.samples().size(); }
    std::string rowsText(std::size_t first) const override { return mDream.sampleRows(first); }
    std::string stateWithoutRows() const override { return mDream.stateWithoutSamples(); }

    const DreamZs& sampler() const { return mDream; }

private:
    void findBest();

    DreamZs mDream;
    std::vector<double> mBest;
    double mBestValue = 0.0;
    std::size_t mSearched = 0; // the samples looked through for the best
};

// A new search of the set-up's method over the factors: SCE-UA within their bounds, DREAM(ZS)
// from their priors. Throws std::invalid_argument.
std::unique_ptr<GenerationalSearch> startSearch(const FitSetup& setup, const std::vector<FactorPrior>& factors);
// A search read back from its state, and the rows it keeps apart (when it does). Throws StateTextError.
std::unique_ptr<GenerationalSearch> searchFromState(const FitSetup& setup, std::string_view state);
std::unique_ptr<GenerationalSearch> searchFromState(const FitSetup& setup, std::string_view state,
                                                    std::string_view rows);

} // namespace kestrin
