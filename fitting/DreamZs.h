// SPDX-License-Identifier: GPL-3.0-or-later
// DREAM(ZS), the differential-evolution adaptive Metropolis sampler with an archive of past
// states (ter Braak and Vrugt 2008; Vrugt 2016), as a sampler told log-likelihoods chain by
// chain. Proposals outside a bounded prior are rejected without an evaluation, and each chain
// goes on by itself through them, so that every chain has a proposal to run nearly all the time
// and the runs of several chains can be made at once, each chain's as soon as its last is done.
// That needs a chain's proposals to depend on nothing that the order of the runs changes: each
// chain draws its random numbers from streams of its own generation by generation, and its jumps
// come from the archive as it was kArchiveBehind updates before the chain's own generation, the
// archive taking the chains' states at every archiveEvery-th generation once all of them are
// there. Its whole state can be written and read back, and the same priors, settings and seed
// give the same chains however the runs are made, in what order, and however often the run is
// interrupted.
#pragma once

#include "fitting/FactorPrior.h"
#include "fitting/FitRandom.h"
#include "fitting/StateText.h"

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

    // The proposals waiting for their runs' log-likelihoods, one at most a chain, in the order of
    // the chains pendingChains() names; empty once stopped.
    const std::vector<std::vector<double>>& pending() const { return mPending; }
    const std::vector<std::size_t>& pendingChains() const { return mPendingChains; }
    // The log-likelihoods at pending(), in its order; a value that is not a number (a failed
    // run) rejects its proposal.
    void tell(std::span<const double> logLikelihoods);
    // The log-likelihood at one chain's pending proposal; the chain, and those that waited for
    // it, then go on to their next proposals to run.
    void tellChain(std::size_t chain, double logLikelihood);
    // The runs told of one chain: its pending proposal is its run chainRuns(chain) + 1.
    std::size_t chainRuns(std::size_t chain) const { return mChains[chain].runs; }
    // The runs told of every chain.
    std::size_t runs() const;
    // The chain's pending proposal, or nothing.
    const std::vector<double>* proposal(std::size_t chain) const
    {
        return mChains[chain].proposed ? &mChains[chain].proposal : nullptr;
    }

    DreamStop stop() const { return mStop; }
    // Generations every chain has done after the starting points (generation 0).
    std::size_t generation() const { return mComplete > 0 ? mComplete - 1 : 0; }
    // Generations one chain has done, from generation() to generation() + mostAhead().
    std::size_t chainGeneration(std::size_t chain) const
    {
        return mChains[chain].states > 0 ? mChains[chain].states - 1 : 0;
    }
    std::size_t mostAhead() const { return (kArchiveBehind + 1) * mSettings.archiveEvery; }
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
    // How many of the archive's updates a chain's jumps lag behind its own generation: as many
    // as the chains may be apart, less one.
    static constexpr std::size_t kArchiveBehind = 4;

    struct Chain {
        std::size_t states = 0; // its generations and its start; 0 before its start is told
        std::size_t runs = 0;   // runs told
        ChainSample current;
        // Its states after the generations every chain has done, and whether each one's
        // proposal was run.
        std::vector<ChainSample> ahead;
        std::vector<bool> aheadRan;
        bool proposed = false;
        std::vector<double> proposal;
        double proposalPrior = 0.0; // its log-prior, kept from the look at its bounds
        double correction = 0.0;
    };

    DreamZs() = default;
    std::string stateText(bool withSamples) const;
    static DreamZs read(std::string_view text, const std::string_view* sampleRows);
    void readSampleRows(std::size_t count, std::string_view rows);
    void readChain(StateReader& in, Chain& chain) const;
    double logPrior(std::span<const double> x) const;
    // The Latin hypercube's draws the archive starts with; every later row is a sample.
    std::size_t startingArchiveRows() const
    {
        return std::max(mSettings.archiveStartPerFactor * dimensions(), mSettings.chains);
    }
    // The archive's updates a chain's jumps from its generation `generation` draw on.
    std::size_t archiveUpdatesSeen(std::size_t generation) const;
    std::size_t archiveUpdatesMade() const;
    const double* archiveRow(std::size_t row) const { return &mArchive[row * dimensions()]; }
    void distinctArchiveRows(FitRandom& random, std::size_t rows, std::size_t count, std::vector<std::size_t>& chosen);
    // The random numbers of one chain's proposal (0) or acceptance (1) at one generation.
    FitRandom streamOf(std::size_t chain, std::size_t generation, std::uint64_t use) const;
    void propose(std::size_t chain);
    void proposeSnooker(FitRandom& random, std::size_t rows, const std::vector<double>& current,
                        std::vector<double>& x, double& logCorrection);
    void proposeDifferences(FitRandom& random, std::size_t rows, std::size_t generation,
                            const std::vector<double>& current, std::vector<double>& x);
    bool mayGoOn(std::size_t chain) const;
    // The chain's state after its proposal for its next generation, taken or not.
    void stepChain(std::size_t chain, bool ran);
    // Moves every generation that all chains have done into the samples and the archive, and
    // stops when the run is done.
    void completeGenerations();
    // Every chain that may go on and has no proposal goes on through the proposals outside its
    // prior until it has one to run.
    void goOn();
    void listPending();

    std::vector<FactorPrior> mPriors;
    DreamZsSettings mSettings;
    std::vector<double> mNoiseScale; // per factor, for the small normal term of a jump
    std::vector<double> mArchive;    // rows of dimensions() values
    std::vector<Chain> mChains;
    std::vector<ChainSample> mSamples;
    std::size_t mComplete = 0; // the states every chain has: generations done and the start
    DreamStop mStop = DreamStop::Running;
    std::size_t mAccepted = 0;
    std::size_t mProposals = 0;
    std::vector<std::vector<double>> mPending;
    std::vector<std::size_t> mPendingChains;
    // Scratch of the proposals, kept so that a generation allocates little.
    std::vector<std::size_t> mRows;
    std::vector<bool> mMoved;
};

} // namespace kestrin
