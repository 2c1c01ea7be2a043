// SPDX-License-Identifier: GPL-3.0-or-later
// DREAM(ZS), the differential-evolution adaptive Metropolis sampler with an archive of past
// states (ter Braak and Vrugt 2008; Vrugt 2016), as a sampler that asks for batches of
// log-likelihoods. Proposals outside a bounded prior are rejected without an evaluation, so a
// batch of one generation would often hold fewer proposals than there are chains; instead each
// batch (a round) holds the next proposal of every chain that may go on that needs a run, a chain
// going on by itself through the proposals its prior rejects. A chain goes at most mostAhead()
// generations ahead of the slowest one, and the archive takes the chains' states at every
// archiveEvery-th generation once all of them are there. Its whole state can be written and read
// back, and the same priors, settings and seed give the same chains however the batches are
// evaluated or the run is interrupted.
#pragma once

#include "fitting/FactorPrior.h"
#include "fitting/FitRandom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct DreamZsSettings {
    std::size_t chains = 3;
    std::size_t generations = 2000;   // the most generations after the chains' starting points
    double untilRhat = 0.0;           // above 1: stop once every factor's R-hat is below it
    std::size_t archiveEvery = 10;    // generations between additions of the chains to the archive
    std::size_t archiveStartPerFactor = 10; // the initial archive's draws per factor
    double snookerProbability = 0.1;
    std::size_t crossoverValues = 3; // crossover probabilities 1/n, 2/n, ..., 1
    std::size_t pairs = 1;           // difference pairs per jump: 1 .. pairs, uniformly
    std::size_t jumpOneEvery = 5;    // every this many generations the jump factor is 1
    std::uint64_t seed = 1;
};

enum class DreamStop {
    Running,
    Generations, // every generation asked for is done
    Converged,   // every R-hat fell below the threshold
};

// One state of one chain at the end of a generation.
struct ChainSample {
    std::vector<double> x;
    double logLikelihood = 0.0;
    double logPrior = 0.0;
    bool accepted = false; // the generation's proposal was taken
};

class DreamZs {
public:
    // Throws std::invalid_argument for no priors, fewer than two chains or settings that
    // cannot work.
    DreamZs(std::vector<FactorPrior> priors, const DreamZsSettings& settings);

    // The points whose log-likelihoods are asked for; empty once stopped.
    const std::vector<std::vector<double>>& pending() const { return mPending; }
    // The log-likelihoods at pending(), in its order; a value that is not a number (a failed
    // run) rejects its proposal.
    void tell(std::span<const double> logLikelihoods);

    DreamStop stop() const { return mStop; }
    // Generations every chain has done after the starting points (generation 0).
    std::size_t generation() const { return mGeneration; }
    // Generations one chain has done, from generation() to generation() + mostAhead().
    std::size_t chainGeneration(std::size_t chain) const { return mStarting ? 0 : mChainGeneration[chain]; }
    std::size_t mostAhead() const { return kBlocksAhead * mSettings.archiveEvery; }
    std::size_t dimensions() const { return mPriors.size(); }
    const std::vector<FactorPrior>& priors() const { return mPriors; }
    std::size_t chainCount() const { return mSettings.chains; }
    // Sample g * chains + c is chain c at generation g, for the generations every chain has done.
    const std::vector<ChainSample>& samples() const { return mSamples; }
    std::size_t archiveSize() const { return mArchive.size() / dimensions(); }
    // Accepted proposals over proposals made, generations 1 to generation().
    double acceptanceRate() const;
    // Each factor's R-hat over the second half of the chains.
    std::vector<double> rhat() const;
    // One factor's values from generation `from` on, one vector per chain.
    std::vector<std::vector<double>> chainValues(std::size_t factor, std::size_t from) const;

    std::string state() const;
    // Throws StateTextError when the text is not a DREAM(ZS) state.
    static DreamZs fromState(std::string_view text);

    // The state with its samples kept apart, so that a long run need not write them all again
    // every generation: the state without them (nor the archive's rows that are samples, rebuilt
    // from them), and the samples from `first` on as rows of text, one a line, each naming its
    // generation and chain, to be appended to those before.
    std::string stateWithoutSamples() const;
    std::string sampleRows(std::size_t first) const;
    // A state of stateWithoutSamples() with the rows of every sample it counts. Throws
    // StateTextError when either is not what the other expects.
    static DreamZs fromState(std::string_view text, std::string_view sampleRows);

private:
    // How many of the archive's updates a chain may go ahead of the slowest one.
    static constexpr std::size_t kBlocksAhead = 3;

    DreamZs() = default;
    std::string stateText(bool withSamples) const;
    static DreamZs read(std::string_view text, const std::string_view* sampleRows);
    void readSampleRows(std::size_t count, std::string_view rows);
    double logPrior(std::span<const double> x) const;
    // The Latin hypercube's draws the archive starts with; every later row is a sample.
    std::size_t startingArchiveRows() const
    {
        return std::max(mSettings.archiveStartPerFactor * dimensions(), mSettings.chains);
    }
    const double* archiveRow(std::size_t row) const { return &mArchive[row * dimensions()]; }
    void distinctArchiveRows(std::size_t count, std::vector<std::size_t>& rows);
    void propose(std::size_t chain, std::vector<double>& x, double& logCorrection);
    void proposeSnooker(std::size_t chain, std::vector<double>& x, double& logCorrection);
    void proposeDifferences(std::size_t chain, std::vector<double>& x);
    bool asked(std::size_t chain) const;
    bool mayGoOn(std::size_t chain) const;
    // The chain's state after its proposal for its next generation, taken or not.
    void stepChain(std::size_t chain, bool accepted);
    // Moves every generation that all chains have done into the samples and the archive, and
    // stops when the run is done.
    void completeGenerations();
    void startRound();
    void clearPending();

    std::vector<FactorPrior> mPriors;
    DreamZsSettings mSettings;
    FitRandom mRandom{1};
    std::vector<double> mNoiseScale; // per factor, for the small normal term of a jump
    std::vector<double> mArchive;    // rows of dimensions() values
    std::vector<ChainSample> mCurrent;
    std::vector<ChainSample> mSamples;
    std::size_t mGeneration = 0;
    std::vector<std::size_t> mChainGeneration;
    // Per chain, its states at the generations after generation(), in order.
    std::vector<std::vector<ChainSample>> mAhead;
    bool mStarting = true; // the starting points are pending
    DreamStop mStop = DreamStop::Running;
    std::size_t mAccepted = 0;
    std::size_t mProposals = 0;
    std::vector<std::vector<double>> mPending;
    std::vector<std::size_t> mPendingChains;
    std::vector<double> mPendingCorrections;
    // Scratch of the proposals, kept so that a generation allocates little.
    std::vector<std::size_t> mRows;
    std::vector<bool> mMoved;
    std::vector<double> mProposal;
};

} // namespace kestrin
