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

constexpr double kImpossible = -std::numeric_limits<double>::infinity();
// The jump's relative spread and the small normal term that keeps the chain ergodic (Vrugt 2016).
constexpr double kJumpSpread = 0.1;
constexpr double kNoise = 1e-12;
// The snooker jump's factor is uniform on this range (ter Braak and Vrugt 2008).
constexpr double kSnookerLeast = 1.2;
constexpr double kSnookerMost = 2.2;
// R-hat is judged once the second half of every chain holds this many states.
constexpr std::size_t kLeastStatesForRhat = 25;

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
    : mPriors(std::move(priors)), mSettings(settings), mRandom(settings.seed)
{
    const std::size_t d = mPriors.size();
    if (d == 0)
        throw std::invalid_argument("DREAM(ZS) needs at least one factor");
    if (mSettings.chains < 2)
        throw std::invalid_argument("DREAM(ZS) needs at least two chains");
    const std::size_t rows = startingArchiveRows();
    if (mSettings.pairs == 0 || 2 * mSettings.pairs > rows || rows < 3 || mSettings.crossoverValues == 0 ||
        mSettings.archiveEvery == 0 || mSettings.jumpOneEvery == 0)
        throw std::invalid_argument("DREAM(ZS) settings that cannot work");
    for (const FactorPrior& prior : mPriors)
        if (prior.bounded() && !(prior.first < prior.second))
            throw std::invalid_argument("the prior of " + prior.name + " has its lower bound above its upper one");

    // A Latin hypercube: each factor takes one value in each of `rows` strata of its prior.
    mArchive.assign(rows * d, 0.0);
    std::vector<std::size_t> strata(rows);
    for (std::size_t j = 0; j < d; ++j) {
        std::iota(strata.begin(), strata.end(), std::size_t{0});
        for (std::size_t i = rows - 1; i > 0; --i)
            std::swap(strata[i], strata[mRandom.below(i + 1)]);
        for (std::size_t i = 0; i < rows; ++i) {
            const double u = (static_cast<double>(strata[i]) + mRandom.uniform()) / static_cast<double>(rows);
            mArchive[i * d + j] = mPriors[j].quantile(u);
        }
    }
    for (std::size_t j = 0; j < d; ++j) {
        std::vector<double> column;
        for (std::size_t i = 0; i < rows; ++i)
            column.push_back(mArchive[i * d + j]);
        const double spread = sampleSpread(column);
        mNoiseScale.push_back(spread > 0.0 ? spread : 1.0);
    }
    // The chains start at the archive's last draws.
    for (std::size_t c = 0; c < mSettings.chains; ++c) {
        const double* row = archiveRow(rows - mSettings.chains + c);
        mPending.emplace_back(row, row + d);
        mPendingChains.push_back(c);
        mPendingCorrections.push_back(0.0);
    }
}

double DreamZs::logPrior(std::span<const double> x) const
{
    double sum = 0.0;
    for (std::size_t j = 0; j < mPriors.size(); ++j)
        sum += mPriors[j].logDensity(x[j]);
    return sum;
}

void DreamZs::distinctArchiveRows(std::size_t count, std::vector<std::size_t>& rows)
{
    rows.clear();
    while (rows.size() < count) {
        const std::size_t row = mRandom.below(archiveSize());
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
}

void DreamZs::propose(std::size_t chain, std::vector<double>& x, double& logCorrection)
{
    x = mCurrent[chain].x;
    logCorrection = 0.0;
    if (mRandom.uniform() < mSettings.snookerProbability)
        proposeSnooker(chain, x, logCorrection);
    else
        proposeDifferences(chain, x);
}

// A jump along the difference of 2 delta archive states, in a random subset of the factors.
void DreamZs::proposeDifferences(std::size_t chain, std::vector<double>& x)
{
    const std::size_t d = dimensions();
    const std::size_t delta = 1 + mRandom.below(mSettings.pairs);
    const double crossover =
        static_cast<double>(1 + mRandom.below(mSettings.crossoverValues)) / static_cast<double>(mSettings.crossoverValues);
    std::vector<bool>& moved = mMoved;
    moved.assign(d, false);
    std::size_t movedCount = 0;
    for (std::size_t j = 0; j < d; ++j)
        if (mRandom.uniform() < crossover) {
            moved[j] = true;
            ++movedCount;
        }
    if (movedCount == 0) {
        moved[mRandom.below(d)] = true;
        movedCount = 1;
    }
    const bool modeJump = (mChainGeneration[chain] + 1) % mSettings.jumpOneEvery == 0;
    const double gamma =
        modeJump ? 1.0 : 2.38 / std::sqrt(2.0 * static_cast<double>(delta) * static_cast<double>(movedCount));
    distinctArchiveRows(2 * delta, mRows);
    const std::vector<double>& current = mCurrent[chain].x;
    for (std::size_t j = 0; j < d; ++j) {
        if (!moved[j])
            continue;
        double difference = 0.0;
        for (std::size_t k = 0; k < delta; ++k)
            difference += archiveRow(mRows[2 * k])[j] - archiveRow(mRows[2 * k + 1])[j];
        const double lambda = mRandom.uniform(-kJumpSpread, kJumpSpread);
        x[j] = current[j] + (1.0 + lambda) * gamma * difference + kNoise * mNoiseScale[j] * mRandom.normal();
    }
}

// A jump along the line through the chain's state and an archive state z, by the difference of
// two other archive states projected on that line.
void DreamZs::proposeSnooker(std::size_t chain, std::vector<double>& x, double& logCorrection)
{
    const std::size_t d = dimensions();
    distinctArchiveRows(3, mRows);
    const double* z = archiveRow(mRows[0]);
    const double* z1 = archiveRow(mRows[1]);
    const double* z2 = archiveRow(mRows[2]);
    const std::vector<double>& current = mCurrent[chain].x;
    double lengthSquared = 0.0;
    double projection = 0.0;
    for (std::size_t j = 0; j < d; ++j) {
        const double u = current[j] - z[j];
        lengthSquared += u * u;
        projection += (z1[j] - z2[j]) * u;
    }
    const double gamma = mRandom.uniform(kSnookerLeast, kSnookerMost);
    if (!(lengthSquared > 0.0)) {
        // The chain sits on z: there is no line; a proposal of not-a-number is rejected unrun.
        std::fill(x.begin(), x.end(), std::nan(""));
        return;
    }
    double newLengthSquared = 0.0;
    for (std::size_t j = 0; j < d; ++j) {
        const double u = current[j] - z[j];
        x[j] = current[j] + gamma * projection / lengthSquared * u;
        newLengthSquared += (x[j] - z[j]) * (x[j] - z[j]);
    }
    logCorrection = 0.5 * static_cast<double>(d - 1) * (std::log(newLengthSquared) - std::log(lengthSquared));
}

bool DreamZs::asked(std::size_t chain) const
{
    return std::find(mPendingChains.begin(), mPendingChains.end(), chain) != mPendingChains.end();
}

bool DreamZs::mayGoOn(std::size_t chain) const
{
    const std::size_t generation = mChainGeneration[chain];
    return generation < mSettings.generations && generation < mGeneration + mostAhead();
}

void DreamZs::stepChain(std::size_t chain, bool accepted)
{
    mCurrent[chain].accepted = accepted;
    ++mChainGeneration[chain];
    mAhead[chain].push_back(mCurrent[chain]);
}

void DreamZs::clearPending()
{
    mPending.clear();
    mPendingChains.clear();
    mPendingCorrections.clear();
}

void DreamZs::completeGenerations()
{
    const std::size_t chains = mSettings.chains;
    while (mStop == DreamStop::Running &&
           std::all_of(mChainGeneration.begin(), mChainGeneration.end(), [&](std::size_t g) { return g > mGeneration; })) {
        ++mGeneration;
        for (std::size_t c = 0; c < chains; ++c) {
            mSamples.push_back(std::move(mAhead[c].front()));
            mAhead[c].erase(mAhead[c].begin());
            ++mProposals;
            mAccepted += mSamples.back().accepted ? 1 : 0;
        }
        if (mGeneration % mSettings.archiveEvery == 0)
            for (std::size_t c = 0; c < chains; ++c) {
                const std::vector<double>& x = mSamples[mGeneration * chains + c].x;
                mArchive.insert(mArchive.end(), x.begin(), x.end());
            }
        if (mGeneration >= mSettings.generations) {
            mStop = DreamStop::Generations;
        } else if (mSettings.untilRhat > 1.0 && mGeneration % mSettings.archiveEvery == 0 &&
                   (mGeneration + 1) / 2 >= kLeastStatesForRhat) {
            const std::vector<double> rhats = rhat();
            if (std::all_of(rhats.begin(), rhats.end(), [&](double r) { return r < mSettings.untilRhat; }))
                mStop = DreamStop::Converged;
        }
    }
    if (mStop == DreamStop::Running)
        return;
    // The chains end together: what a chain did beyond the last generation is dropped, so that
    // the samples do not depend on how far ahead it had gone.
    clearPending();
    for (std::size_t c = 0; c < chains; ++c) {
        mAhead[c].clear();
        mCurrent[c] = mSamples[mGeneration * chains + c];
        mChainGeneration[c] = mGeneration;
    }
}

// Every chain that may go on and has no proposal pending goes on through the proposals that
// fall outside its prior, until it has one to run. A chain that moves may let the slowest
// generation complete and so free those that waited for it, hence the passes until none moves.
void DreamZs::startRound()
{
    clearPending();
    std::vector<double>& x = mProposal;
    for (bool moved = true; moved && mStop == DreamStop::Running;) {
        moved = false;
        for (std::size_t c = 0; c < mSettings.chains && mStop == DreamStop::Running; ++c) {
            if (asked(c) || !mayGoOn(c))
                continue;
            double correction = 0.0;
            propose(c, x, correction);
            const double prior = logPrior(x);
            if (prior == kImpossible || std::isnan(prior)) {
                stepChain(c, false);
                completeGenerations();
                moved = true;
                continue;
            }
            mPending.push_back(x);
            mPendingChains.push_back(c);
            mPendingCorrections.push_back(correction);
        }
    }
}

void DreamZs::tell(std::span<const double> logLikelihoods)
{
    if (logLikelihoods.size() != mPending.size())
        throw std::invalid_argument("DREAM(ZS) was told a different number of values than it asked for");
    if (mPending.empty())
        return;
    if (mStarting) {
        mStarting = false;
        for (std::size_t c = 0; c < mPending.size(); ++c) {
            const double logLikelihood = std::isnan(logLikelihoods[c]) ? kImpossible : logLikelihoods[c];
            mCurrent.push_back({mPending[c], logLikelihood, logPrior(mPending[c]), false});
        }
        mSamples = mCurrent;
        mChainGeneration.assign(mSettings.chains, 0);
        mAhead.assign(mSettings.chains, {});
        if (mSettings.generations == 0) {
            mStop = DreamStop::Generations;
            clearPending();
            return;
        }
        startRound();
        return;
    }
    for (std::size_t i = 0; i < mPending.size(); ++i) {
        const std::size_t c = mPendingChains[i];
        ChainSample& chain = mCurrent[c];
        const double logLikelihood = logLikelihoods[i];
        const double proposedPrior = logPrior(mPending[i]);
        const double logRatio =
            logLikelihood + proposedPrior - (chain.logLikelihood + chain.logPrior) + mPendingCorrections[i];
        const double u = mRandom.uniform();
        const bool accepted = !std::isnan(logLikelihood) && !std::isnan(logRatio) && std::log(u) < logRatio;
        if (accepted) {
            chain.x = mPending[i];
            chain.logLikelihood = logLikelihood;
            chain.logPrior = proposedPrior;
        }
        stepChain(c, accepted);
    }
    completeGenerations();
    if (mStop == DreamStop::Running)
        startRound();
}

double DreamZs::acceptanceRate() const
{
    return mProposals ? static_cast<double>(mAccepted) / static_cast<double>(mProposals) : 0.0;
}

std::vector<std::vector<double>> DreamZs::chainValues(std::size_t factor, std::size_t from) const
{
    const std::size_t states = mSamples.size() / mSettings.chains;
    std::vector<std::vector<double>> chains(mSettings.chains);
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
    out.put("progress", std::vector<std::int64_t>{static_cast<std::int64_t>(mGeneration), std::int64_t{mStarting},
                                                  static_cast<std::int64_t>(mStop), static_cast<std::int64_t>(mAccepted),
                                                  static_cast<std::int64_t>(mProposals)});
    const auto putSample = [&](const ChainSample& sample) {
        std::vector<double> values = sample.x;
        values.push_back(sample.logLikelihood);
        values.push_back(sample.logPrior);
        values.push_back(sample.accepted ? 1.0 : 0.0);
        out.put("s", values);
    };
    out.put("current", static_cast<std::int64_t>(mCurrent.size()));
    for (const ChainSample& sample : mCurrent)
        putSample(sample);
    out.put("chain-generations", std::vector<std::int64_t>(mChainGeneration.begin(), mChainGeneration.end()));
    std::size_t ahead = 0;
    for (const std::vector<ChainSample>& chain : mAhead)
        ahead += chain.size();
    out.put("ahead", static_cast<std::int64_t>(ahead));
    for (const std::vector<ChainSample>& chain : mAhead)
        for (const ChainSample& sample : chain)
            putSample(sample);
    if (withSamples) {
        out.put("samples", static_cast<std::int64_t>(mSamples.size()));
        for (const ChainSample& sample : mSamples)
            putSample(sample);
    } else {
        out.put("samples-apart", static_cast<std::int64_t>(mSamples.size()));
    }
    out.put("pending", static_cast<std::int64_t>(mPending.size()));
    for (const std::vector<double>& x : mPending)
        out.put("x", x);
    std::vector<std::int64_t> chains(mPendingChains.begin(), mPendingChains.end());
    out.put("pending-chains", chains);
    out.put("pending-corrections", mPendingCorrections);
    out.put("random", mRandom.state());
    out.finish();
    return out.text();
}

DreamZs DreamZs::fromState(std::string_view text)
{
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
        const std::size_t end = rows.find('\n', position);
        if (end == std::string_view::npos)
            throw StateTextError("the samples kept apart end at sample " + std::to_string(i + 1) + " of "
                                 + std::to_string(count));
        StateReader in(rows.substr(position, end + 1 - position));
        const std::vector<double> values = in.numbers("s");
        if (values.size() != d + 5 || values[0] != static_cast<double>(i / mSettings.chains)
            || values[1] != static_cast<double>(i % mSettings.chains))
            throw StateTextError("sample " + std::to_string(i + 1) + " kept apart is not that of its generation and chain");
        mSamples.push_back({{values.begin() + 2, values.begin() + 2 + static_cast<std::ptrdiff_t>(d)}, values[d + 2],
                            values[d + 3], values[d + 4] != 0.0});
        position = end + 1;
    }
}

DreamZs DreamZs::read(std::string_view text, const std::string_view* sampleRows)
{
    StateReader in(text);
    if (in.integer("dream-zs") != 2)
        throw StateTextError("a DREAM(ZS) state of another version");
    DreamZs dream;
    const std::int64_t factors = in.integer("factors");
    if (factors < 1)
        throw StateTextError("a DREAM(ZS) state without factors");
    for (std::int64_t j = 0; j < factors; ++j) {
        FactorPrior prior;
        prior.name = in.word("name");
        const std::vector<double> values = in.numbers("prior");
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
    if (dream.mNoiseScale.size() != d || dream.mArchive.size() % d != 0 || dream.mArchive.size() / d < 3)
        throw StateTextError("a DREAM(ZS) state with a broken archive");
    const std::vector<std::int64_t> progress = in.integers("progress");
    if (progress.size() != 5 || std::any_of(progress.begin(), progress.end(), [](std::int64_t v) { return v < 0; }) ||
        progress[2] > static_cast<std::int64_t>(DreamStop::Converged))
        throw StateTextError("a DREAM(ZS) state with a broken progress");
    dream.mGeneration = static_cast<std::size_t>(progress[0]);
    dream.mStarting = progress[1] != 0;
    dream.mStop = static_cast<DreamStop>(progress[2]);
    dream.mAccepted = static_cast<std::size_t>(progress[3]);
    dream.mProposals = static_cast<std::size_t>(progress[4]);
    const auto readSamples = [&](std::string_view key, std::vector<ChainSample>& samples) {
        const std::int64_t count = in.integer(key);
        for (std::int64_t i = 0; i < count; ++i) {
            const std::vector<double> values = in.numbers("s");
            if (values.size() != d + 3)
                throw StateTextError("a DREAM(ZS) state with a sample of the wrong size");
            samples.push_back({{values.begin(), values.begin() + static_cast<std::ptrdiff_t>(d)}, values[d],
                               values[d + 1], values[d + 2] != 0.0});
        }
    };
    readSamples("current", dream.mCurrent);
    for (const std::int64_t generation : in.integers("chain-generations")) {
        if (generation < 0)
            throw StateTextError("a DREAM(ZS) state with a chain before its start");
        dream.mChainGeneration.push_back(static_cast<std::size_t>(generation));
    }
    std::vector<ChainSample> ahead;
    readSamples("ahead", ahead);
    if (!dream.mStarting) {
        std::size_t aheadCounted = 0;
        bool inReach = dream.mChainGeneration.size() == s.chains;
        for (std::size_t c = 0; inReach && c < s.chains; ++c) {
            const std::size_t generation = dream.mChainGeneration[c];
            inReach = generation >= dream.mGeneration && generation <= dream.mGeneration + dream.mostAhead() &&
                      generation <= s.generations;
            aheadCounted += generation - dream.mGeneration;
        }
        if (!inReach || aheadCounted != ahead.size())
            throw StateTextError("a DREAM(ZS) state whose chains are not within reach of each other");
        dream.mAhead.resize(s.chains);
        auto next = ahead.begin();
        for (std::size_t c = 0; c < s.chains; ++c) {
            const auto count = static_cast<std::ptrdiff_t>(dream.mChainGeneration[c] - dream.mGeneration);
            dream.mAhead[c].assign(std::make_move_iterator(next), std::make_move_iterator(next + count));
            next += count;
        }
    } else if (!dream.mChainGeneration.empty() || !ahead.empty()) {
        throw StateTextError("a DREAM(ZS) state whose chains go on before they have started");
    }
    if (in.nextIs("samples-apart")) {
        const std::int64_t count = in.integer("samples-apart");
        if (!sampleRows)
            throw StateTextError("a DREAM(ZS) state whose samples are kept apart, without them");
        if (count != static_cast<std::int64_t>(dream.mStarting ? 0 : (dream.mGeneration + 1) * s.chains))
            throw StateTextError("a DREAM(ZS) state whose samples kept apart are not those of its generations");
        if (dream.archiveSize() != dream.startingArchiveRows())
            throw StateTextError("a DREAM(ZS) state whose archive is not its first draws");
        dream.readSampleRows(static_cast<std::size_t>(count), *sampleRows);
        // The archive's later rows: the chains at every archiveEvery-th generation.
        for (std::size_t g = s.archiveEvery; g <= dream.mGeneration; g += s.archiveEvery)
            for (std::size_t c = 0; c < s.chains; ++c) {
                const std::vector<double>& x = dream.mSamples[g * s.chains + c].x;
                dream.mArchive.insert(dream.mArchive.end(), x.begin(), x.end());
            }
    } else {
        readSamples("samples", dream.mSamples);
    }
    const std::int64_t pending = in.integer("pending");
    for (std::int64_t i = 0; i < pending; ++i)
        dream.mPending.push_back(in.numbers("x"));
    for (const std::int64_t chain : in.integers("pending-chains")) {
        if (chain < 0 || static_cast<std::size_t>(chain) >= s.chains || dream.asked(static_cast<std::size_t>(chain)))
            throw StateTextError("a DREAM(ZS) state asking for a chain it does not have, or twice");
        dream.mPendingChains.push_back(static_cast<std::size_t>(chain));
    }
    dream.mPendingCorrections = in.numbers("pending-corrections");
    if (dream.mPendingChains.size() != dream.mPending.size() ||
        dream.mPendingCorrections.size() != dream.mPending.size() ||
        (!dream.mStarting && dream.mCurrent.size() != s.chains))
        throw StateTextError("a DREAM(ZS) state whose pending proposals do not match its chains");
    try {
        dream.mRandom.restore(in.rest("random"));
    } catch (const std::runtime_error& error) {
        throw StateTextError(error.what());
    }
    in.finish();
    return dream;
}

} // namespace kestrin
