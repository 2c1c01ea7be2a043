// SPDX-License-Identifier: GPL-3.0-or-later
// DREAM(ZS): a Latin hypercube archive from the prior, jumps from the archive's differences
// (parallel direction with a randomised subspace, or snooker), Metropolis acceptance, and the
// chains added to the archive every few generations.
#include "fitting/DreamZs.h"

#include "fitting/ChainDiagnostics.h"
#include "fitting/StateText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace kestrin {

namespace {

// Samples a posterior without computing likelihoods itself: it lists the proposals it waits for,
// and the caller tells their log-likelihoods. Each value told accepts or rejects one chain's
// proposal, records the state, completes the generations that all chains have reached and moves
// chains on to new proposals. Chains may run ahead of each other, yet the order of the answers
// does not change the samples, because random streams are keyed by chain and generation and each
// generation reads a fixed part of the archive. The whole run can be written as text and read
// back, with its samples inside or kept apart.
constexpr double kImpossible = -std::numeric_limits<double>::infinity();
// The jump's relative spread and the small normal term that keeps the chain ergodic (Vrugt 2016).
constexpr double kJumpSpread = 0.1;
constexpr double kNoise = 1e-12;
// The snooker jump's factor is uniform on this range (ter Braak and Vrugt 2008).
constexpr double kSnookerLeast = 1.2;
constexpr double kSnookerMost = 2.2;
// R-hat is judged once the second half of every chain holds this many states.
constexpr std::size_t kLeastStatesForRhat = 25;

// Needs at least two values, as it divides by their number less one; the constructor asks for
// three archive rows or more before it calls this.
double sampleSpread(const std::vector<double>& values)
{
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double squares = 0.0;
    for (const double value : values)
        squares += (value - mean) * (value - mean);
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

} // namespace

DreamZs::DreamZs(std::vector<FactorPrior> priors, const DreamZsSettings& settings)
    : mPriors(std::move(priors)), mSettings(settings)
{
    const std::size_t d = mPriors.size();
    if (d == 0)
        throw std::invalid_argument("DREAM(ZS) needs at least one factor");
    if (mSettings.chains < 2)
        throw std::invalid_argument("DREAM(ZS) needs at least two chains");
    const std::size_t rows = startingArchiveRows();
    // Each condition guards a later step. distinctArchiveRows() could never find 2 * pairs
    // different rows among fewer, the snooker jump needs three, and the remaining settings serve
    // as divisors or as the number of choices of a random draw.
    if (mSettings.pairs == 0 || 2 * mSettings.pairs > rows || rows < 3 || mSettings.crossoverValues == 0 ||
        mSettings.archiveEvery == 0 || mSettings.jumpOneEvery == 0)
        throw std::invalid_argument("DREAM(ZS) settings that cannot work");
    for (const FactorPrior& prior : mPriors)
        if (prior.bounded() && !(prior.first < prior.second))
            throw std::invalid_argument("the prior of " + prior.name + " has its lower bound above its upper one");

    // A Latin hypercube: each factor takes one value in each of `rows` strata of its prior.
    FitRandom random(mSettings.seed);
    // The archive is one flat vector with the d factors of a row side by side, so factor j of row
    // i is at i * d + j and new rows are simply added at the end.
    mArchive.assign(rows * d, 0.0);
    std::vector<std::size_t> strata(rows);
    for (std::size_t j = 0; j < d; ++j) {
        std::iota(strata.begin(), strata.end(), std::size_t{0});
        // A Fisher-Yates shuffle, made anew for each factor, so that the strata of different
        // factors are paired at random while each stratum is still used once.
        for (std::size_t i = rows - 1; i > 0; --i)
            std::swap(strata[i], strata[random.below(i + 1)]);
        for (std::size_t i = 0; i < rows; ++i) {
            // Stratum 3 of 10 with a uniform draw of 0.5 gives u = 0.35, which the prior's
            // quantile turns into a value; the draw places the point within its stratum.
            const double u = (static_cast<double>(strata[i]) + random.uniform()) / static_cast<double>(rows);
            mArchive[i * d + j] = mPriors[j].quantile(u);
        }
    }
    for (std::size_t j = 0; j < d; ++j) {
        std::vector<double> column;
        for (std::size_t i = 0; i < rows; ++i)
            column.push_back(mArchive[i * d + j]);
        const double spread = sampleSpread(column);
        // A factor whose draws are all equal gets the scale 1, as a scale of 0 would remove the
        // noise term from its jumps.
        mNoiseScale.push_back(spread > 0.0 ? spread : 1.0);
    }
    // The chains start at the archive's last draws: their first runs.
    mChains.resize(mSettings.chains);
    for (std::size_t c = 0; c < mSettings.chains; ++c) {
        // With 10 rows and 3 chains, the chains 0, 1 and 2 start at the rows 7, 8 and 9.
        const double* row = archiveRow(rows - mSettings.chains + c);
        // A proposal in a chain that has no states yet marks a starting point; tellChain() takes
        // it without an acceptance test.
        mChains[c].proposed = true;
        mChains[c].proposal.assign(row, row + d);
        mChains[c].proposalPrior = logPrior(mChains[c].proposal);
    }
    listPending();
}

// Adds the log densities, which treats the factors as independent. One factor at minus infinity
// among finite terms makes the whole sum minus infinity, and goOn() then turns the proposal down
// without asking for a run.
double DreamZs::logPrior(std::span<const double> x) const
{
    double sum = 0.0;
    for (std::size_t j = 0; j < mPriors.size(); ++j)
        sum += mPriors[j].logDensity(x[j]);
    return sum;
}

// Builds a fresh generator for each chain, generation and use, where use 0 draws the proposal and
// use 1 the acceptance. No generator has to be carried between calls or saved with the state, and
// a chain draws the same numbers whatever order the answers come in.
FitRandom DreamZs::streamOf(std::size_t chain, std::size_t generation, std::uint64_t use) const
{
    return FitRandom(mixedSeed(mSettings.seed, {chain, generation, use}));
}

// The number of archive updates a proposal in this generation may draw from: those due by then,
// less kArchiveBehind. This delay lets a fast chain go on while slower ones finish the generations
// behind it. The comparison comes first because the unsigned subtraction would otherwise wrap
// below zero.
std::size_t DreamZs::archiveUpdatesSeen(std::size_t generation) const
{
    const std::size_t updates = generation / mSettings.archiveEvery;
    return updates > kArchiveBehind ? updates - kArchiveBehind : 0;
}

// Generation 0 holds the starting points and adds nothing to the archive, hence the - 1. With
// archiveEvery 10, mComplete = 10 means that generations 0 to 9 are done and gives 0 updates,
// while mComplete = 11 gives 1.
std::size_t DreamZs::archiveUpdatesMade() const
{
    return mComplete > 0 ? (mComplete - 1) / mSettings.archiveEvery : 0;
}

// Draws rows until `count` different ones are found, so `count` must not exceed `rows` or the loop
// would not end. The search through the rows already chosen is linear, which suits the handful
// that a jump needs.
void DreamZs::distinctArchiveRows(FitRandom& random, std::size_t rows, std::size_t count,
                                  std::vector<std::size_t>& chosen)
{
    chosen.clear();
    while (chosen.size() < count) {
        const std::size_t row = random.below(rows);
        if (std::find(chosen.begin(), chosen.end(), row) == chosen.end())
            chosen.push_back(row);
    }
}

void DreamZs::propose(std::size_t chain)
{
    Chain& state = mChains[chain];
    // `states` also counts the starting point, so a chain with one state is about to make the move
    // of generation 0. tellChain() derives the same number for its acceptance draw.
    const std::size_t generation = state.states - 1;
    FitRandom random = streamOf(chain, generation, 0);
    // The rows are counted from the generation and not from the archive's present size. The
    // archive may already hold later rows, depending on how far the other chains are, and drawing
    // from those would make the samples depend on the order of the answers.
    const std::size_t rows = startingArchiveRows() + mSettings.chains * archiveUpdatesSeen(generation);
    // The proposal starts as a copy because a difference jump writes only the factors it moves.
    // The correction stays 0 for such a jump, and the snooker jump sets its own.
    state.proposal = state.current.x;
    state.correction = 0.0;
    if (random.uniform() < mSettings.snookerProbability)
        proposeSnooker(random, rows, state.current.x, state.proposal, state.correction);
    else
        proposeDifferences(random, rows, generation, state.current.x, state.proposal);
}

// A jump along the difference of 2 delta archive states, in a random subset of the factors.
void DreamZs::proposeDifferences(FitRandom& random, std::size_t rows, std::size_t generation,
                                 const std::vector<double>& current, std::vector<double>& x)
{
    const std::size_t d = dimensions();
    const std::size_t delta = 1 + random.below(mSettings.pairs);
    // With 3 crossover values, the chance that a factor moves is 1/3, 2/3 or 1, drawn anew for
    // each proposal.
    const double crossover =
        static_cast<double>(1 + random.below(mSettings.crossoverValues)) / static_cast<double>(mSettings.crossoverValues);
    std::vector<bool>& moved = mMoved;
    moved.assign(d, false);
    std::size_t movedCount = 0;
    for (std::size_t j = 0; j < d; ++j)
        if (random.uniform() < crossover) {
            moved[j] = true;
            ++movedCount;
        }
    // With no factor chosen the proposal would equal the current state and the root below would be
    // zero, so one factor is moved in any case.
    if (movedCount == 0) {
        moved[random.below(d)] = true;
        movedCount = 1;
    }
    // With jumpOneEvery 5 this holds in the generations 4, 9, 14 and so on. A factor of 1 moves
    // the chain by about the full difference of archive states, which can carry it from one mode
    // to another.
    const bool modeJump = (generation + 1) % mSettings.jumpOneEvery == 0;
    // One pair and 4 moved factors give 2.38 / sqrt(2 * 1 * 4), about 0.84; more pairs or more
    // moved factors shorten the jump.
    const double gamma =
        modeJump ? 1.0 : 2.38 / std::sqrt(2.0 * static_cast<double>(delta) * static_cast<double>(movedCount));
    distinctArchiveRows(random, rows, 2 * delta, mRows);
    for (std::size_t j = 0; j < d; ++j) {
        if (!moved[j])
            continue;
        double difference = 0.0;
        // The rows are used in pairs, 0 less 1, then 2 less 3, and the differences are added up;
        // this is why 2 * delta distinct rows were drawn.
        for (std::size_t k = 0; k < delta; ++k)
            difference += archiveRow(mRows[2 * k])[j] - archiveRow(mRows[2 * k + 1])[j];
        const double lambda = random.uniform(-kJumpSpread, kJumpSpread);
        // The stretch 1 + lambda lies between 0.9 and 1.1 and is drawn for each moved factor on
        // its own. A factor that stays put draws nothing, so changing the order or number of draws
        // here changes the samples for a given seed.
        x[j] = current[j] + (1.0 + lambda) * gamma * difference + kNoise * mNoiseScale[j] * random.normal();
    }
}

// A jump along the line through the chain's state and an archive state z, by the difference of
// two other archive states projected on that line.
void DreamZs::proposeSnooker(FitRandom& random, std::size_t rows, const std::vector<double>& current,
                             std::vector<double>& x, double& logCorrection)
{
    const std::size_t d = dimensions();
    distinctArchiveRows(random, rows, 3, mRows);
    const double* z = archiveRow(mRows[0]);
    const double* z1 = archiveRow(mRows[1]);
    const double* z2 = archiveRow(mRows[2]);
    double lengthSquared = 0.0;
    double projection = 0.0;
    for (std::size_t j = 0; j < d; ++j) {
        // Here u is the direction from z to the chain's state, and `projection` gathers the part
        // of z1 - z2 that lies along it, still multiplied by the length of u.
        const double u = current[j] - z[j];
        lengthSquared += u * u;
        projection += (z1[j] - z2[j]) * u;
    }
    const double gamma = random.uniform(kSnookerLeast, kSnookerMost);
    if (!(lengthSquared > 0.0)) {
        // The chain sits on z: there is no line; a proposal of not-a-number is rejected unrun.
        std::fill(x.begin(), x.end(), std::nan(""));
        return;
    }
    double newLengthSquared = 0.0;
    for (std::size_t j = 0; j < d; ++j) {
        const double u = current[j] - z[j];
        // With the state (2, 0), z at the origin, z1 = (3, 5) and z2 = (1, 1), lengthSquared and
        // projection are both 4, and a factor of 1.5 gives x = (5, 0). The second factor's
        // difference of 4 is lost, as it lies across the line.
        x[j] = current[j] + gamma * projection / lengthSquared * u;
        newLengthSquared += (x[j] - z[j]) * (x[j] - z[j]);
    }
    // The snooker jump is not symmetric, so the acceptance needs the ratio of the new to the old
    // distance from z, to the power d - 1, as a logarithm. In the example of (2, 0) moving to (5,
    // 0) this is ln(5 / 2), about 0.92; with a single factor it is 0.
    logCorrection = 0.5 * static_cast<double>(d - 1) * (std::log(newLengthSquared) - std::log(lengthSquared));
}

// A chain can take a new proposal only while the run goes on, once its starting point has been
// told, and while it is not waiting for a value. It must also have moves left, and the archive
// updates its generation reads must have been made; otherwise it waits for the slowest chain.
bool DreamZs::mayGoOn(std::size_t chain) const
{
    const Chain& state = mChains[chain];
    if (mStop != DreamStop::Running || state.proposed || state.states == 0)
        return false;
    const std::size_t generation = state.states - 1;
    return generation < mSettings.generations && archiveUpdatesSeen(generation) <= archiveUpdatesMade();
}

void DreamZs::stepChain(std::size_t chain, bool ran)
{
    Chain& state = mChains[chain];
    ++state.states;
    // The state is recorded after a rejection too: a chain that stays put counts its old state
    // again, as the Metropolis rule asks. aheadRan grows in step, so that the runs beyond the
    // final generation can be taken off later.
    state.ahead.push_back(state.current);
    state.aheadRan.push_back(ran);
}

// Moves each generation that all chains have reached from their `ahead` lists to mSamples, then
// extends the archive and checks whether the run ends. Taking the chains in order puts chain c of
// generation g at g * chains + c, an index that the archive update, chainValues() and the saved
// state rely on.
void DreamZs::completeGenerations()
{
    const std::size_t chains = mSettings.chains;
    while (mStop == DreamStop::Running &&
           std::all_of(mChains.begin(), mChains.end(), [&](const Chain& chain) { return chain.states > mComplete; })) {
        for (Chain& chain : mChains) {
            mSamples.push_back(std::move(chain.ahead.front()));
            chain.ahead.erase(chain.ahead.begin());
            chain.aheadRan.erase(chain.aheadRan.begin());
            // Generation 0 is the starting points, which were not proposed by a jump and so do not
            // enter the acceptance rate.
            if (mComplete > 0) {
                ++mProposals;
                mAccepted += mSamples.back().accepted ? 1 : 0;
            }
        }
        // `done` is the index of the generation just completed, while mComplete is the number of
        // them and so one more.
        const std::size_t done = mComplete++;
        if (done > 0 && done % mSettings.archiveEvery == 0)
            for (std::size_t c = 0; c < chains; ++c) {
                const std::vector<double>& x = mSamples[done * chains + c].x;
                mArchive.insert(mArchive.end(), x.begin(), x.end());
            }
        // Generation 0 comes on top of the moves asked for, so 100 generations leave 101 states in
        // each chain.
        if (done >= mSettings.generations) {
            mStop = DreamStop::Generations;
        } else if (mSettings.untilRhat > 1.0 && done > 0 && done % mSettings.archiveEvery == 0 &&
                   (done + 1) / 2 >= kLeastStatesForRhat) {
            // With archiveEvery 10 the first check comes after generation 50, as (50 + 1) / 2 = 25
            // while generation 40 gives only 20. An undefined R-hat compares as false and so never
            // counts as converged.
            const std::vector<double> rhats = rhat();
            if (std::all_of(rhats.begin(), rhats.end(), [&](double r) { return r < mSettings.untilRhat; }))
                mStop = DreamStop::Converged;
        }
    }
    if (mStop == DreamStop::Running)
        return;
    // The chains end together: what a chain did beyond the last generation is dropped, so that
    // neither the samples nor the runs counted depend on how far ahead it had gone.
    for (std::size_t c = 0; c < chains; ++c) {
        Chain& chain = mChains[c];
        // Only states that needed a likelihood are taken off: of three dropped states, one of them
        // rejected unrun, two runs are subtracted.
        chain.runs -= static_cast<std::size_t>(std::count(chain.aheadRan.begin(), chain.aheadRan.end(), true));
        chain.ahead.clear();
        chain.aheadRan.clear();
        chain.states = mComplete;
        // The chain goes back to its last kept sample, and its open proposal is discarded, so the
        // list of pending chains that goOn() builds next is empty.
        chain.current = mSamples[(mComplete - 1) * chains + c];
        chain.proposed = false;
        chain.proposal.clear();
        chain.correction = 0.0;
    }
}

// A chain that moves may let the slowest generation complete and so free chains that waited for
// the archive's update, hence the passes until none moves.
void DreamZs::goOn()
{
    for (bool moved = true; moved && mStop == DreamStop::Running;) {
        moved = false;
        for (std::size_t c = 0; c < mSettings.chains && mStop == DreamStop::Running; ++c) {
            if (!mayGoOn(c))
                continue;
            propose(c);
            Chain& chain = mChains[c];
            // The prior is kept with the proposal because tellChain() needs it for the acceptance
            // ratio, perhaps much later.
            chain.proposalPrior = logPrior(chain.proposal);
            if (chain.proposalPrior == kImpossible || std::isnan(chain.proposalPrior)) {
                // Rejected unrun: the chain stays where it is for this generation.
                chain.current.accepted = false;
                // The rejection takes up a generation and counts as a proposal in the acceptance
                // rate, but not as a run. The chain can propose again in the next pass.
                stepChain(c, false);
                completeGenerations();
                moved = true;
                continue;
            }
            // `moved` is not set here: a chain that waits for its value completes no generation
            // and so frees no other chain.
            chain.proposed = true;
        }
    }
    listPending();
}

// The list is rebuilt after every chain told, into the vectors it had.
void DreamZs::listPending()
{
    mPendingChains.clear();
    for (std::size_t c = 0; c < mChains.size(); ++c)
        if (mChains[c].proposed)
            mPendingChains.push_back(c);
    mPending.resize(mPendingChains.size());
    // mPending[i] belongs to mPendingChains[i], in rising order of the chains; tell() expects its
    // values in this order.
    for (std::size_t i = 0; i < mPendingChains.size(); ++i)
        mPending[i].assign(mChains[mPendingChains[i]].proposal.begin(), mChains[mPendingChains[i]].proposal.end());
}

void DreamZs::tellChain(std::size_t chain, double logLikelihood)
{
    if (chain >= mChains.size() || !mChains[chain].proposed)
        throw std::invalid_argument("DREAM(ZS) was told of a chain without a proposal");
    Chain& state = mChains[chain];
    state.proposed = false;
    ++state.runs;
    // The starting point is taken whatever its likelihood. Not-a-number becomes minus infinity, so
    // a later proposal with finite values gives a ratio of plus infinity and is accepted, whereas
    // a stored not-a-number would block every later move.
    if (state.states == 0) {
        state.current = {state.proposal, std::isnan(logLikelihood) ? kImpossible : logLikelihood,
                         state.proposalPrior, false};
    } else {
        const double proposedPrior = state.proposalPrior;
        // The logarithm of the Metropolis ratio, with the snooker correction added. A posterior
        // higher by 1 is accepted for every u below 1, and one lower by 1 with the probability
        // exp(-1), about 0.37.
        const double logRatio = logLikelihood + proposedPrior - (state.current.logLikelihood + state.current.logPrior)
                                + state.correction;
        // The draw must come before stepChain() raises the count of states, so that it belongs to
        // the same generation as the proposal.
        const double u = streamOf(chain, state.states - 1, 1).uniform();
        // When both the current and the proposed likelihood are minus infinity, the ratio is not a
        // number and the chain stays where it is.
        state.current.accepted = !std::isnan(logLikelihood) && !std::isnan(logRatio) && std::log(u) < logRatio;
        if (state.current.accepted) {
            state.current.x = state.proposal;
            state.current.logLikelihood = logLikelihood;
            state.current.logPrior = proposedPrior;
        }
    }
    // The order matters: the state is recorded first, then the generations it completes extend the
    // archive, and only then can chains waiting for that update propose.
    stepChain(chain, true);
    completeGenerations();
    goOn();
}

void DreamZs::tell(std::span<const double> logLikelihoods)
{
    if (logLikelihoods.size() != mPending.size())
        throw std::invalid_argument("DREAM(ZS) was told a different number of values than it asked for");
    // Each chain told goes on at once; the others' proposals stay as they were, unless a chain
    // told ends the run.
    const std::vector<std::size_t> chains = mPendingChains;
    // The loop runs over a copy, as tellChain() rebuilds mPendingChains each time and the values
    // would lose their chains. Once the run has stopped, the remaining values are dropped along
    // with their proposals.
    for (std::size_t i = 0; i < chains.size() && mStop == DreamStop::Running; ++i)
        tellChain(chains[i], logLikelihoods[i]);
}

std::size_t DreamZs::runs() const
{
    std::size_t runs = 0;
    for (const Chain& chain : mChains)
        runs += chain.runs;
    return runs;
}

double DreamZs::acceptanceRate() const
{
    // Gives 0 while no generation after the starting points is complete. Proposals rejected
    // without a run are part of the divisor.
    return mProposals ? static_cast<double>(mAccepted) / static_cast<double>(mProposals) : 0.0;
}

std::vector<std::vector<double>> DreamZs::chainValues(std::size_t factor, std::size_t from) const
{
    const std::size_t states = mSamples.size() / mSettings.chains;
    std::vector<std::vector<double>> chains(mSettings.chains);
    // `from` is a generation; one beyond the last gives an empty list for each chain.
    for (std::size_t g = std::min(from, states); g < states; ++g)
        for (std::size_t c = 0; c < mSettings.chains; ++c)
            chains[c].push_back(mSamples[g * mSettings.chains + c].x[factor]);
    return chains;
}

std::vector<double> DreamZs::rhat() const
{
    const std::size_t states = mSamples.size() / mSettings.chains;
    std::vector<double> values;
    for (std::size_t j = 0; j < dimensions(); ++j)
        values.push_back(gelmanRubin(chainValues(j, states - states / 2)));
    return values;
}

std::string DreamZs::state() const
{
    return stateText(true);
}

std::string DreamZs::stateWithoutSamples() const
{
    return stateText(false);
}

// Writes the samples from index `first` on, counted over all chains and not in generations, so
// that a caller can ask for just those added since the last time. With 3 chains, sample 7 is chain
// 1 of generation 2.
std::string DreamZs::sampleRows(std::size_t first) const
{
    StateWriter out;
    std::vector<double> values;
    for (std::size_t i = first; i < mSamples.size(); ++i) {
        const ChainSample& sample = mSamples[i];
        values.assign({static_cast<double>(i / mSettings.chains), static_cast<double>(i % mSettings.chains)});
        values.insert(values.end(), sample.x.begin(), sample.x.end());
        values.insert(values.end(), {sample.logLikelihood, sample.logPrior, sample.accepted ? 1.0 : 0.0});
        out.put("s", values);
    }
    return out.text();
}

// Writes the entries in the order in which read() takes them, so a change here needs the same
// change there. What can be derived is left out, namely the pending list and the prior of a
// proposal.
std::string DreamZs::stateText(bool withSamples) const
{
    StateWriter out;
    out.put("dream-zs", std::int64_t{2});
    out.put("factors", static_cast<std::int64_t>(mPriors.size()));
    for (const FactorPrior& prior : mPriors) {
        out.put("name", prior.name);
        out.put("prior", std::vector<double>{static_cast<double>(prior.shape), prior.first, prior.second});
    }
    const DreamZsSettings& s = mSettings;
    // read() picks these up by position. The seed goes through a signed number and back, so a
    // large one may show as negative here and still return unchanged.
    out.put("settings", std::vector<std::int64_t>{
                            static_cast<std::int64_t>(s.chains), static_cast<std::int64_t>(s.generations),
                            static_cast<std::int64_t>(s.archiveEvery), static_cast<std::int64_t>(s.archiveStartPerFactor),
                            static_cast<std::int64_t>(s.crossoverValues), static_cast<std::int64_t>(s.pairs),
                            static_cast<std::int64_t>(s.jumpOneEvery), static_cast<std::int64_t>(s.seed)});
    out.put("until-rhat", s.untilRhat);
    out.put("snooker-probability", s.snookerProbability);
    out.put("noise-scale", mNoiseScale);
    // Kept apart from its samples, the archive is its first draws: the rest are samples.
    if (withSamples)
        out.put("archive", mArchive);
    else
        out.put("archive", std::span<const double>(mArchive).first(startingArchiveRows() * dimensions()));
    out.put("progress", std::vector<std::int64_t>{static_cast<std::int64_t>(mComplete), static_cast<std::int64_t>(mStop),
                                                  static_cast<std::int64_t>(mAccepted),
                                                  static_cast<std::int64_t>(mProposals)});
    const auto putSample = [&](std::string_view key, const ChainSample& sample, std::span<const double> more) {
        // A sample is its factor values followed by three numbers, d + 3 in all; an `a` entry adds
        // whether the state needed a run and so has d + 4.
        std::vector<double> values = sample.x;
        values.insert(values.end(), {sample.logLikelihood, sample.logPrior, sample.accepted ? 1.0 : 0.0});
        values.insert(values.end(), more.begin(), more.end());
        out.put(key, values);
    };
    // Each chain: how far it is, where it is, its states beyond the generations all have done,
    // and the proposal it waits for.
    for (const Chain& chain : mChains) {
        out.put("chain", std::vector<std::int64_t>{static_cast<std::int64_t>(chain.states),
                                                   static_cast<std::int64_t>(chain.runs),
                                                   static_cast<std::int64_t>(chain.ahead.size()),
                                                   std::int64_t{chain.proposed}});
        if (chain.states > 0)
            putSample("s", chain.current, {});
        for (std::size_t i = 0; i < chain.ahead.size(); ++i) {
            const double ran = chain.aheadRan[i] ? 1.0 : 0.0;
            putSample("a", chain.ahead[i], std::span<const double>(&ran, 1));
        }
        if (chain.proposed) {
            out.put("x", chain.proposal);
            out.put("correction", chain.correction);
        }
    }
    if (withSamples) {
        out.put("samples", static_cast<std::int64_t>(mSamples.size()));
        for (const ChainSample& sample : mSamples)
            putSample("s", sample, {});
    } else {
        // The count is written even without the samples, so that read() knows how many rows to
        // take from the text kept apart.
        out.put("samples-apart", static_cast<std::int64_t>(mSamples.size()));
    }
    out.finish();
    return out.text();
}

DreamZs DreamZs::fromState(std::string_view text)
{
    // A null pointer tells read() that no rows were given, which differs from an empty text of
    // rows.
    return read(text, nullptr);
}

DreamZs DreamZs::fromState(std::string_view text, std::string_view sampleRows)
{
    return read(text, &sampleRows);
}

// The first `count` rows of sampleRows(0), each in its place.
void DreamZs::readSampleRows(std::size_t count, std::string_view rows)
{
    const std::size_t d = dimensions();
    mSamples.reserve(count);
    std::size_t position = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A row counts only with its line end, so a last row cut short is refused when it is
        // needed. Rows after the first `count` are ignored, which lets the rows run ahead of the
        // state.
        const std::size_t end = rows.find('\n', position);
        if (end == std::string_view::npos)
            throw StateTextError("the samples kept apart end at sample " + std::to_string(i + 1) + " of "
                                 + std::to_string(count));
        StateReader in(rows.substr(position, end + 1 - position));
        const std::vector<double> values = in.numbers("s");
        // The first two numbers must match the generation and chain that the position implies, so
        // a missing, doubled or misplaced row is found at once.
        if (values.size() != d + 5 || values[0] != static_cast<double>(i / mSettings.chains)
            || values[1] != static_cast<double>(i % mSettings.chains))
            throw StateTextError("sample " + std::to_string(i + 1) + " kept apart is not that of its generation and chain");
        // With 3 factors a row has 8 numbers: generation and chain at 0 and 1, the factors at 2 to
        // 4, then the likelihood, the prior and the accepted flag at 5 to 7.
        mSamples.push_back({{values.begin() + 2, values.begin() + 2 + static_cast<std::ptrdiff_t>(d)}, values[d + 2],
                            values[d + 3], values[d + 4] != 0.0});
        position = end + 1;
    }
}

// Needs the priors, settings and progress in place before it is called, as it checks the chain
// against mComplete, mStop and the number of generations.
void DreamZs::readChain(StateReader& in, Chain& chain) const
{
    const std::size_t d = dimensions();
    const std::vector<std::int64_t> counts = in.integers("chain");
    // Negative counts are refused before the casts below, which would turn them into huge unsigned
    // ones.
    if (counts.size() != 4 || std::any_of(counts.begin(), counts.end(), [](std::int64_t v) { return v < 0; }))
        throw StateTextError("a DREAM(ZS) state with a broken chain");
    chain.states = static_cast<std::size_t>(counts[0]);
    chain.runs = static_cast<std::size_t>(counts[1]);
    const auto ahead = static_cast<std::size_t>(counts[2]);
    chain.proposed = counts[3] != 0;
    // A chain has every generation all have done, and is at most mostAhead() beyond them.
    const bool inReach = chain.states >= mComplete && chain.states - mComplete == ahead &&
                         ahead <= mostAhead() + 1 && chain.states <= mSettings.generations + 1 &&
                         chain.runs <= chain.states && (mStop == DreamStop::Running || (ahead == 0 && !chain.proposed));
    // With mComplete 10, a chain of 12 states must list exactly 2 ahead. In a run that has
    // stopped, nothing may be ahead or pending, which is how completeGenerations() leaves the
    // chains.
    if (!inReach)
        throw StateTextError("a DREAM(ZS) state whose chains are not within reach of each other");
    const auto sampleOf = [&](const std::vector<double>& values) {
        return ChainSample{{values.begin(), values.begin() + static_cast<std::ptrdiff_t>(d)}, values[d], values[d + 1],
                           values[d + 2] != 0.0};
    };
    if (chain.states > 0) {
        const std::vector<double> values = in.numbers("s");
        if (values.size() != d + 3)
            throw StateTextError("a DREAM(ZS) state with a sample of the wrong size");
        chain.current = sampleOf(values);
    }
    for (std::size_t i = 0; i < ahead; ++i) {
        const std::vector<double> values = in.numbers("a");
        if (values.size() != d + 4)
            throw StateTextError("a DREAM(ZS) state with a sample of the wrong size");
        chain.ahead.push_back(sampleOf(values));
        chain.aheadRan.push_back(values[d + 3] != 0.0);
    }
    if (chain.proposed) {
        chain.proposal = in.numbers("x");
        chain.correction = in.number("correction");
        if (chain.proposal.size() != d)
            throw StateTextError("a DREAM(ZS) state with a proposal of the wrong size");
        // The prior is not part of the text, so it is computed again from the proposal.
        chain.proposalPrior = logPrior(chain.proposal);
    }
}

DreamZs DreamZs::read(std::string_view text, const std::string_view* sampleRows)
{
    StateReader in(text);
    if (in.integer("dream-zs") != 2)
        throw StateTextError("a DREAM(ZS) state of another version");
    // Starts from an object without an archive and fills it in, so that nothing is drawn again
    // from the prior.
    DreamZs dream;
    const std::int64_t factors = in.integer("factors");
    if (factors < 1)
        throw StateTextError("a DREAM(ZS) state without factors");
    for (std::int64_t j = 0; j < factors; ++j) {
        FactorPrior prior;
        prior.name = in.word("name");
        const std::vector<double> values = in.numbers("prior");
        // The shape is checked against the last shape accepted before it is cast, as the
        // enumeration itself would take any number.
        if (values.size() != 3 || values[0] < 0 || values[0] > static_cast<double>(PriorShape::Triangular))
            throw StateTextError("a DREAM(ZS) state with an unknown prior");
        prior.shape = static_cast<PriorShape>(static_cast<int>(values[0]));
        prior.first = values[1];
        prior.second = values[2];
        dream.mPriors.push_back(prior);
    }
    const std::vector<std::int64_t> settings = in.integers("settings");
    // Every setting is at least 1 but the generations (0: the starting points alone) and the seed.
    const auto positive = [&](std::size_t i) { return settings[i] >= 1; };
    // The size is tested first, because `positive` reads its element without a check of its own
    // and the remaining terms are skipped once one is true.
    if (settings.size() != 8 || settings[1] < 0 || !positive(0) || !positive(2) || !positive(3) || !positive(4) ||
        !positive(5) || !positive(6))
        throw StateTextError("a DREAM(ZS) state with unknown settings");
    DreamZsSettings& s = dream.mSettings;
    s.chains = static_cast<std::size_t>(settings[0]);
    s.generations = static_cast<std::size_t>(settings[1]);
    s.archiveEvery = static_cast<std::size_t>(settings[2]);
    s.archiveStartPerFactor = static_cast<std::size_t>(settings[3]);
    s.crossoverValues = static_cast<std::size_t>(settings[4]);
    s.pairs = static_cast<std::size_t>(settings[5]);
    s.jumpOneEvery = static_cast<std::size_t>(settings[6]);
    s.seed = static_cast<std::uint64_t>(settings[7]);
    s.untilRhat = in.number("until-rhat");
    s.snookerProbability = in.number("snooker-probability");
    const std::size_t d = dream.mPriors.size();
    dream.mNoiseScale = in.numbers("noise-scale");
    dream.mArchive = in.numbers("archive");
    // Three rows are the fewest that a snooker jump can draw from; d is at least 1 here, so the
    // remainder and the quotient are defined.
    if (dream.mNoiseScale.size() != d || dream.mArchive.size() % d != 0 || dream.mArchive.size() / d < 3)
        throw StateTextError("a DREAM(ZS) state with a broken archive");
    const std::vector<std::int64_t> progress = in.integers("progress");
    // Generation 0 allows one completed generation more than the setting names.
    if (progress.size() != 4 || std::any_of(progress.begin(), progress.end(), [](std::int64_t v) { return v < 0; }) ||
        progress[1] > static_cast<std::int64_t>(DreamStop::Converged) || progress[0] > settings[1] + 1)
        throw StateTextError("a DREAM(ZS) state with a broken progress");
    dream.mComplete = static_cast<std::size_t>(progress[0]);
    dream.mStop = static_cast<DreamStop>(progress[1]);
    dream.mAccepted = static_cast<std::size_t>(progress[2]);
    dream.mProposals = static_cast<std::size_t>(progress[3]);
    dream.mChains.resize(s.chains);
    for (Chain& chain : dream.mChains)
        dream.readChain(in, chain);
    if (in.nextIs("samples-apart")) {
        const std::int64_t count = in.integer("samples-apart");
        if (!sampleRows)
            throw StateTextError("a DREAM(ZS) state whose samples are kept apart, without them");
        if (count != static_cast<std::int64_t>(dream.mComplete * s.chains))
            throw StateTextError("a DREAM(ZS) state whose samples kept apart are not those of its generations");
        // In this form the archive must be the first draws alone, as the later rows are added
        // below from the samples and would otherwise be there twice.
        if (dream.archiveSize() != dream.startingArchiveRows())
            throw StateTextError("a DREAM(ZS) state whose archive is not its first draws");
        dream.readSampleRows(static_cast<std::size_t>(count), *sampleRows);
        // The archive's later rows: the chains at every archiveEvery-th generation.
        for (std::size_t g = s.archiveEvery; g < dream.mComplete; g += s.archiveEvery)
            for (std::size_t c = 0; c < s.chains; ++c) {
                // With archiveEvery 10 and 25 complete generations, this adds the chains of the
                // generations 10 and 20, in the same order as completeGenerations() did.
                const std::vector<double>& x = dream.mSamples[g * s.chains + c].x;
                dream.mArchive.insert(dream.mArchive.end(), x.begin(), x.end());
            }
    } else {
        const std::int64_t count = in.integer("samples");
        if (count != static_cast<std::int64_t>(dream.mComplete * s.chains))
            throw StateTextError("a DREAM(ZS) state whose samples are not those of its generations");
        for (std::int64_t i = 0; i < count; ++i) {
            const std::vector<double> values = in.numbers("s");
            if (values.size() != d + 3)
                throw StateTextError("a DREAM(ZS) state with a sample of the wrong size");
            dream.mSamples.push_back({{values.begin(), values.begin() + static_cast<std::ptrdiff_t>(d)}, values[d],
                                      values[d + 1], values[d + 2] != 0.0});
        }
    }
    // Checks both forms of the text: the archive must have as many rows as the completed
    // generations imply, since propose() counts the rows it draws from in the same way.
    if (dream.archiveSize() != dream.startingArchiveRows() + s.chains * dream.archiveUpdatesMade())
        throw StateTextError("a DREAM(ZS) state whose archive is not that of its generations");
    // Rebuilds the list from the proposals just read. No chain has to move on, as each was either
    // pending or waiting when the state was written.
    dream.listPending();
    in.finish();
    return dream;
}

} // namespace kestrin
