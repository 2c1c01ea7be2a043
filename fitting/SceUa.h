// SPDX-License-Identifier: GPL-3.0-or-later
// SCE-UA, the shuffled complex evolution of Duan, Sorooshian and Gupta (1992), as a minimiser
// that asks for batches of evaluations: every complex that still evolves puts its next point
// into the batch, so one batch can run on many workers at once. Its whole state can be written
// and read back, and the same bounds, settings and seed give the same evaluations however the
// batches are evaluated or the run is interrupted.
#pragma once

#include "fitting/FitRandom.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct SceUaSettings {
    std::size_t complexes = 0; // 0: the default, twice the number of factors and at least 2
    std::size_t maxEvaluations = 5000;
    std::size_t improvementLoops = 5;   // the shuffling loops the improvement is measured over
    double minImprovementPercent = 0.1; // of the best value this many loops ago
    std::uint64_t seed = 1;
};

// The complexes evolved for `requested` (SceUaSettings::complexes) and that many factors.
std::size_t sceUaComplexes(std::size_t requested, std::size_t factors);

enum class SceUaStop {
    Running,
    MaxEvaluations, // the evaluations allowed are spent
    Converged,      // the best improved by less than the least improvement over the loops
};

class SceUa {
public:
    // Throws std::invalid_argument unless every lower bound is below its upper bound.
    SceUa(std::vector<double> lower, std::vector<double> upper, const SceUaSettings& settings);

    // The points to evaluate next, each inside the bounds; empty once stopped.
    const std::vector<std::vector<double>>& pending() const { return mPending; }
    // The objective's values at pending(), in its order. A value that is not a number (a failed
    // run) counts as worse than any other.
    void tell(std::span<const double> values);

    SceUaStop stop() const { return mStop; }
    std::size_t evaluations() const { return mEvaluations; }
    std::size_t loops() const { return mBestPerLoop.empty() ? 0 : mBestPerLoop.size() - 1; }
    const std::vector<double>& best() const { return mBest; }
    double bestValue() const { return mBestValue; }
    // The best of the population after the initial sample and after each shuffling loop.
    const std::vector<double>& bestPerLoop() const { return mBestPerLoop; }

    std::string state() const;
    // Throws StateTextError when the text is not an SCE-UA state.
    static SceUa fromState(std::string_view text);

private:
    struct Point {
        std::vector<double> x;
        double f = 0.0;
    };
    enum class Step { Reflect, Contract, Random };
    struct Complex {
        std::vector<Point> members; // best first
        std::size_t evolutionSteps = 0;
        Step step = Step::Reflect;
        std::vector<std::size_t> chosen; // the sub-complex, indices into members, best first
        std::vector<double> centroid;    // of the sub-complex without its worst
        std::vector<double> trial;       // the point asked for
    };

    SceUa() = default;
    std::size_t dimensions() const { return mLower.size(); }
    std::size_t pointsPerComplex() const { return 2 * dimensions() + 1; }
    // Each complex takes as many evolution steps per shuffling loop as it has points.
    std::size_t evolutionStepsPerLoop() const { return pointsPerComplex(); }
    std::vector<double> randomPoint(const std::vector<double>& lower, const std::vector<double>& upper);
    std::vector<double> randomPointAround(const Complex& complex);
    bool inside(const std::vector<double>& x) const;
    void record(const std::vector<double>& x, double f);
    void startLoop();
    void beginEvolutionStep(Complex& complex);
    void takeResult(Complex& complex, double f);
    void endLoop();
    void collectPending();

    std::vector<double> mLower;
    std::vector<double> mUpper;
    SceUaSettings mSettings;
    FitRandom mRandom{1};
    bool mSampling = true; // the initial sample is pending
    SceUaStop mStop = SceUaStop::Running;
    std::size_t mEvaluations = 0;
    std::vector<Point> mPopulation;
    std::vector<Complex> mComplexes;
    std::vector<std::vector<double>> mPending;
    std::vector<std::size_t> mPendingComplexes;
    std::vector<double> mBest;
    double mBestValue = 0.0;
    std::vector<double> mBestPerLoop;
};

} // namespace kestrin
