// SPDX-License-Identifier: GPL-3.0-or-later
// The shuffled complex evolution: an initial sample, complexes evolved by competitive complex
// evolution (reflection, contraction, mutation) and shuffled after every loop.
#include "fitting/SceUa.h"

#include "fitting/StateText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrin {

namespace {

// Minimises an objective it never calls itself: the caller evaluates the points in mPending and
// hands their values to tell(), which moves the search on and refills mPending. The constructor
// draws the first batch; startLoop() then deals the sample to the complexes, takeResult() leads
// each one through its evolution steps, and endLoop() merges them once all have finished. Random
// numbers are drawn in batch order, not in the order evaluations finish, so equal values give an
// equal run. state() and fromState() carry everything this depends on and must keep the same
// entries in the same order.
constexpr double kWorst = std::numeric_limits<double>::infinity();

void sortBestFirst(auto& points)
{
    // Stable, so points with equal values keep their order and a repeated or resumed run deals
    // them out identically. The comparison needs values free of NaN, which tell() sees to.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.f < b.f; });
}

std::vector<std::int64_t> toIntegers(const std::vector<std::size_t>& values)
{
    return {values.begin(), values.end()};
}

// The way back from toIntegers(); a negative value is refused here because the cast would turn it
// into a huge count or index.
std::vector<std::size_t> toSizes(const std::vector<std::int64_t>& values)
{
    std::vector<std::size_t> sizes;
    for (const std::int64_t value : values) {
        if (value < 0)
            throw StateTextError("a negative count in an SCE-UA state");
        sizes.push_back(static_cast<std::size_t>(value));
    }
    return sizes;
}

} // namespace

std::size_t sceUaComplexes(std::size_t requested, std::size_t factors)
{
    // One factor gives max(2, 2) = 2 complexes, three factors give 6; a request above zero is
    // taken as it is.
    return requested > 0 ? requested : std::max<std::size_t>(2, 2 * factors);
}

SceUa::SceUa(std::vector<double> lower, std::vector<double> upper, const SceUaSettings& settings)
    : mLower(std::move(lower)), mUpper(std::move(upper)), mSettings(settings), mRandom(settings.seed)
{
    if (mLower.empty() || mLower.size() != mUpper.size())
        throw std::invalid_argument("SCE-UA needs a lower and an upper bound for every factor");
    // Written as !(lower < upper) so that a NaN bound is refused too; infinite bounds are refused
    // because the sample is drawn uniformly between them.
    for (std::size_t i = 0; i < mLower.size(); ++i)
        if (!(mLower[i] < mUpper[i]) || !std::isfinite(mLower[i]) || !std::isfinite(mUpper[i]))
            throw std::invalid_argument("SCE-UA needs every lower bound below its upper bound");
    // Replaces a request of 0 by the number it stands for, so the later code and the saved state
    // see the resolved count.
    mSettings.complexes = sceUaComplexes(mSettings.complexes, mLower.size());
    if (mSettings.maxEvaluations == 0 || mSettings.improvementLoops == 0)
        throw std::invalid_argument("SCE-UA needs at least one evaluation and one loop");
    mBestValue = kWorst;
    // With two factors and the default settings this is 4 complexes of 5 points, 20 in all. A
    // smaller evaluation limit cuts the sample short, but tell() then stops before startLoop()
    // would need a full population.
    const std::size_t sampleSize =
        std::min(mSettings.complexes * pointsPerComplex(), mSettings.maxEvaluations);
    for (std::size_t i = 0; i < sampleSize; ++i)
        mPending.push_back(randomPoint(mLower, mUpper));
}

// Takes one draw per factor in index order; changing that order changes every later point of a
// seeded run.
std::vector<double> SceUa::randomPoint(const std::vector<double>& lower, const std::vector<double>& upper)
{
    std::vector<double> x(lower.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = mRandom.uniform(lower[i], upper[i]);
    return x;
}

// A point drawn in the smallest box that holds the complex, which lies inside the bounds.
std::vector<double> SceUa::randomPointAround(const Complex& complex)
{
    std::vector<double> lower = complex.members.front().x;
    std::vector<double> upper = lower;
    for (const Point& member : complex.members)
        for (std::size_t i = 0; i < lower.size(); ++i) {
            lower[i] = std::min(lower[i], member.x[i]);
            upper[i] = std::max(upper[i], member.x[i]);
        }
    return randomPoint(lower, upper);
}

bool SceUa::inside(const std::vector<double>& x) const
{
    // The negated test also puts a NaN coordinate outside.
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i] >= mLower[i] && x[i] <= mUpper[i]))
            return false;
    return true;
}

void SceUa::record(const std::vector<double>& x, double f)
{
    ++mEvaluations;
    // The first point is kept even if its value is infinite, so best() is not empty after the
    // first batch; later ties leave the earlier point in place.
    if (f < mBestValue || mBest.empty()) {
        mBestValue = f;
        mBest = x;
    }
}

void SceUa::tell(std::span<const double> values)
{
    if (values.size() != mPending.size())
        throw std::invalid_argument("SCE-UA was told a different number of values than it asked for");
    // After a stop nothing is pending, so telling an empty list changes nothing.
    if (mPending.empty())
        return;
    if (mSampling) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // NaN becomes infinity, which sorts last and loses every comparison made with <.
            const double f = std::isnan(values[i]) ? kWorst : values[i];
            record(mPending[i], f);
            mPopulation.push_back({mPending[i], f});
        }
        mPending.clear();
        mSampling = false;
        // Checked before the first loop, which leaves mBestPerLoop empty and loops() at 0 when the
        // sample used up the limit.
        if (mEvaluations >= mSettings.maxEvaluations) {
            mStop = SceUaStop::MaxEvaluations;
            return;
        }
        sortBestFirst(mPopulation);
        // Entry 0 belongs to the initial sample, hence the minus one wherever loops are counted
        // from this list.
        mBestPerLoop.push_back(mPopulation.front().f);
        startLoop();
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Value i belongs to the complex named at the same place in mPendingComplexes, so the two
        // pending lists must be filled and cleared together.
        Complex& complex = mComplexes[mPendingComplexes[i]];
        const double f = std::isnan(values[i]) ? kWorst : values[i];
        // Has to come before takeResult(), which overwrites complex.trial with the next point to
        // ask for.
        record(complex.trial, f);
        takeResult(complex, f);
    }
    if (mEvaluations >= mSettings.maxEvaluations) {
        mStop = SceUaStop::MaxEvaluations;
        mPending.clear();
        mPendingComplexes.clear();
        return;
    }
    collectPending();
    // Evaluations are left at this point, so an empty batch means that every complex has taken all
    // its steps for this loop.
    if (mPending.empty())
        endLoop();
}

// Deals the population, best first, to the complexes in turn: complex k takes the points
// k, k + p, k + 2p, ...
void SceUa::startLoop()
{
    // Needs mPopulation sorted best first and holding p times pointsPerComplex() points. With p =
    // 4, complex 1 takes points 1, 5, 9 and so on, so its members come out sorted as well.
    const std::size_t p = mSettings.complexes;
    mComplexes.assign(p, Complex{});
    for (std::size_t k = 0; k < p; ++k) {
        for (std::size_t j = 0; j < pointsPerComplex(); ++j)
            mComplexes[k].members.push_back(mPopulation[k + p * j]);
        beginEvolutionStep(mComplexes[k]);
    }
    collectPending();
}

// Chooses a sub-complex of n + 1 members with the trapezoidal probabilities that favour the
// better ones, and reflects its worst member through the centroid of the others.
void SceUa::beginEvolutionStep(Complex& complex)
{
    const std::size_t m = pointsPerComplex();
    // With n factors q is n + 1 and m is 2n + 1, so there are always enough distinct members to
    // choose from.
    const std::size_t q = dimensions() + 1;
    const double half = static_cast<double>(m) + 0.5;
    complex.chosen.clear();
    while (complex.chosen.size() < q) {
        const double u = mRandom.uniform();
        // Inverts the cumulative trapezoidal distribution. For m = 5, half is 5.5 and u = 0.5
        // gives 5.5 - sqrt(30.25 - 15) = 1.59, position 1. Position 0 is drawn with probability
        // 1/3, position 4 with 1/15.
        const auto index = static_cast<std::size_t>(
            std::floor(half - std::sqrt(half * half - static_cast<double>(m * (m + 1)) * u)));
        // As u nears 1 the formula nears m, one past the last member.
        const std::size_t position = std::min(index, m - 1);
        // A position drawn twice is discarded and drawn again, which uses up another random
        // number.
        if (std::find(complex.chosen.begin(), complex.chosen.end(), position) == complex.chosen.end())
            complex.chosen.push_back(position);
    }
    // Members are sorted best first, so after this sort the last index is the worst of the
    // sub-complex; takeResult() relies on that too.
    std::sort(complex.chosen.begin(), complex.chosen.end());

    const std::vector<double>& worst = complex.members[complex.chosen.back()].x;
    complex.centroid.assign(dimensions(), 0.0);
    // Stops one short of q to leave the worst member out of the centroid.
    for (std::size_t c = 0; c + 1 < q; ++c)
        for (std::size_t i = 0; i < dimensions(); ++i)
            complex.centroid[i] += complex.members[complex.chosen[c]].x[i];
    complex.trial.resize(dimensions());
    for (std::size_t i = 0; i < dimensions(); ++i) {
        complex.centroid[i] /= static_cast<double>(q - 1);
        // A centroid at 3 and a worst member at 5 reflect to 2 * 3 - 5 = 1.
        complex.trial[i] = 2.0 * complex.centroid[i] - worst[i];
    }
    // A reflection that leaves the bounds is replaced by a random point, yet the step stays
    // Reflect, so if this point fails too a contraction is tried next.
    if (!inside(complex.trial))
        complex.trial = randomPointAround(complex);
    complex.step = Step::Reflect;
}

// Handles the value of the trial point. A trial better than the worst chosen member replaces it
// and ends the step; a failed reflection leads to a contraction, and a failed contraction to a
// random point, so one evolution step costs one to three evaluations.
void SceUa::takeResult(Complex& complex, double f)
{
    Point& worst = complex.members[complex.chosen.back()];
    // A tie counts as a failure. A random point is accepted whatever its value, which ends the
    // step even when it is worse than the member it replaces.
    if (complex.step != Step::Random && !(f < worst.f)) {
        if (complex.step == Step::Reflect) {
            // Halfway between centroid and worst member, 4 for 3 and 5. Both lie inside the
            // bounds, so the midpoint needs no check.
            for (std::size_t i = 0; i < dimensions(); ++i)
                complex.trial[i] = 0.5 * (complex.centroid[i] + worst.x[i]);
            complex.step = Step::Contract;
        } else {
            complex.trial = randomPointAround(complex);
            complex.step = Step::Random;
        }
        return;
    }
    worst.x = complex.trial;
    worst.f = f;
    // Sorting moves the members, so the indices in chosen no longer fit; beginEvolutionStep()
    // draws new ones.
    sortBestFirst(complex.members);
    if (++complex.evolutionSteps < evolutionStepsPerLoop())
        beginEvolutionStep(complex);
}

void SceUa::collectPending()
{
    mPending.clear();
    mPendingComplexes.clear();
    // Unsigned, so mEvaluations must not exceed the limit; capping each batch at this number keeps
    // it so. With 3 evaluations left and 4 complexes evolving, the first 3 get a place.
    const std::size_t allowed = mSettings.maxEvaluations - mEvaluations;
    for (std::size_t k = 0; k < mComplexes.size() && mPending.size() < allowed; ++k)
        if (mComplexes[k].evolutionSteps < evolutionStepsPerLoop()) {
            mPending.push_back(mComplexes[k].trial);
            mPendingComplexes.push_back(k);
        }
}

// Shuffles the complexes back into one population and tests the improvement.
void SceUa::endLoop()
{
    mPopulation.clear();
    for (const Complex& complex : mComplexes)
        mPopulation.insert(mPopulation.end(), complex.members.begin(), complex.members.end());
    sortBestFirst(mPopulation);
    mBestPerLoop.push_back(mPopulation.front().f);
    // The first entry is the sample, not a loop.
    const std::size_t loopsDone = mBestPerLoop.size() - 1;
    if (loopsDone >= mSettings.improvementLoops) {
        // With improvementLoops = 5 the first test comes after loop 5, when the list holds 6
        // entries and this reads entry 0.
        const double before = mBestPerLoop[mBestPerLoop.size() - 1 - mSettings.improvementLoops];
        const double now = mBestPerLoop.back();
        // From a value of 200 and 0.1 percent, an improvement of 0.2 or less ends the search. The
        // absolute value keeps the threshold from going negative for negative objectives.
        if (before - now <= mSettings.minImprovementPercent / 100.0 * std::fabs(before)) {
            // mPending is already empty when tell() calls this, so the caller sees no further
            // points.
            mStop = SceUaStop::Converged;
            mComplexes.clear();
            return;
        }
    }
    startLoop();
}

// Each list of points or complexes is preceded by its count, which tells fromState() how many
// entries to read.
std::string SceUa::state() const
{
    StateWriter out;
    out.put("sce-ua", std::int64_t{1});
    out.put("lower", mLower);
    out.put("upper", mUpper);
    out.put("complexes", static_cast<std::int64_t>(mSettings.complexes));
    out.put("max-evaluations", static_cast<std::int64_t>(mSettings.maxEvaluations));
    out.put("improvement-loops", static_cast<std::int64_t>(mSettings.improvementLoops));
    out.put("min-improvement-percent", mSettings.minImprovementPercent);
    out.put("seed", static_cast<std::int64_t>(mSettings.seed));
    out.put("sampling", std::int64_t{mSampling});
    out.put("stop", static_cast<std::int64_t>(mStop));
    out.put("evaluations", static_cast<std::int64_t>(mEvaluations));
    out.put("best", mBest);
    out.put("best-value", mBestValue);
    out.put("best-per-loop", mBestPerLoop);
    out.put("population", static_cast<std::int64_t>(mPopulation.size()));
    for (const Point& point : mPopulation) {
        out.put("x", point.x);
        out.put("f", point.f);
    }
    out.put("complexes-now", static_cast<std::int64_t>(mComplexes.size()));
    for (const Complex& complex : mComplexes) {
        out.put("members", static_cast<std::int64_t>(complex.members.size()));
        for (const Point& point : complex.members) {
            out.put("x", point.x);
            out.put("f", point.f);
        }
        out.put("evolution-steps", static_cast<std::int64_t>(complex.evolutionSteps));
        out.put("step", static_cast<std::int64_t>(complex.step));
        out.put("chosen", toIntegers(complex.chosen));
        out.put("centroid", complex.centroid);
        out.put("trial", complex.trial);
    }
    out.put("pending", static_cast<std::int64_t>(mPending.size()));
    for (const std::vector<double>& x : mPending)
        out.put("x", x);
    out.put("pending-complexes", toIntegers(mPendingComplexes));
    out.put("random", mRandom.state());
    out.finish();
    return out.text();
}

SceUa SceUa::fromState(std::string_view text)
{
    StateReader in(text);
    if (in.integer("sce-ua") != 1)
        throw StateTextError("an SCE-UA state of another version");
    // The default constructor draws no sample, so the generator and the pending points come from
    // the text alone.
    SceUa sce;
    sce.mLower = in.numbers("lower");
    sce.mUpper = in.numbers("upper");
    if (sce.mLower.empty() || sce.mLower.size() != sce.mUpper.size())
        throw StateTextError("an SCE-UA state without matching bounds");
    // Reads one whole number and refuses a negative one through toSizes().
    const auto count = [&](std::string_view key) { return toSizes({in.integer(key)}).front(); };
    sce.mSettings.complexes = count("complexes");
    sce.mSettings.maxEvaluations = count("max-evaluations");
    sce.mSettings.improvementLoops = count("improvement-loops");
    sce.mSettings.minImprovementPercent = in.number("min-improvement-percent");
    sce.mSettings.seed = static_cast<std::uint64_t>(in.integer("seed"));
    sce.mSampling = in.integer("sampling") != 0;
    const std::int64_t stop = in.integer("stop");
    // The range is checked before the cast, so that no value outside the enumeration gets into
    // mStop.
    if (stop < 0 || stop > static_cast<std::int64_t>(SceUaStop::Converged))
        throw StateTextError("an SCE-UA state with an unknown stop");
    sce.mStop = static_cast<SceUaStop>(stop);
    sce.mEvaluations = count("evaluations");
    sce.mBest = in.numbers("best");
    sce.mBestValue = in.number("best-value");
    sce.mBestPerLoop = in.numbers("best-per-loop");
    const auto readPoint = [&] {
        Point point;
        point.x = in.numbers("x");
        point.f = in.number("f");
        // The bounds were read first, so dimensions() already gives the size that each point must
        // have.
        if (point.x.size() != sce.dimensions())
            throw StateTextError("an SCE-UA state with a point of the wrong size");
        return point;
    };
    const std::size_t populationSize = count("population");
    for (std::size_t i = 0; i < populationSize; ++i)
        sce.mPopulation.push_back(readPoint());
    const std::size_t complexes = count("complexes-now");
    for (std::size_t k = 0; k < complexes; ++k) {
        Complex complex;
        const std::size_t members = count("members");
        for (std::size_t i = 0; i < members; ++i)
            complex.members.push_back(readPoint());
        complex.evolutionSteps = count("evolution-steps");
        const std::int64_t step = in.integer("step");
        if (step < 0 || step > static_cast<std::int64_t>(Step::Random))
            throw StateTextError("an SCE-UA state with an unknown step");
        complex.step = static_cast<Step>(step);
        complex.chosen = toSizes(in.integers("chosen"));
        // The evolution code indexes members with these values without a check of its own.
        for (const std::size_t index : complex.chosen)
            if (index >= complex.members.size())
                throw StateTextError("an SCE-UA state choosing a member it does not have");
        complex.centroid = in.numbers("centroid");
        complex.trial = in.numbers("trial");
        sce.mComplexes.push_back(std::move(complex));
    }
    const std::size_t pending = count("pending");
    for (std::size_t i = 0; i < pending; ++i)
        sce.mPending.push_back(in.numbers("x"));
    sce.mPendingComplexes = toSizes(in.integers("pending-complexes"));
    for (const std::size_t index : sce.mPendingComplexes)
        if (index >= sce.mComplexes.size())
            throw StateTextError("an SCE-UA state asking for a complex it does not have");
    // During the initial sample the pending points belong to no complex, so the lists need to
    // match in length only after it.
    if (!sce.mSampling && sce.mPendingComplexes.size() != sce.mPending.size())
        throw StateTextError("an SCE-UA state whose pending points do not match its complexes");
    try {
        // Takes the rest of the line whole, blanks included, and turns a failure to restore into
        // the error that callers of fromState() expect.
        sce.mRandom.restore(in.rest("random"));
    } catch (const std::runtime_error& error) {
        throw StateTextError(error.what());
    }
    in.finish();
    return sce;
}

} // namespace kestrin
