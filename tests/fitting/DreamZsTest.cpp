// SPDX-License-Identifier: GPL-3.0-or-later
// DREAM(ZS) on densities whose moments are known, through the batches a calibration with
// uncertainty evaluates, and its prior bounds, stops and resumption.
#include "fitting/DreamZs.h"
#include "fitting/FitRandom.h"
#include "fitting/GaussianLikelihood.h"
#include "fitting/StateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace kestrin {
namespace {

using LogDensity = std::function<double(std::span<const double>)>;

struct Sampling {
    std::size_t evaluations = 0;
    bool allInsidePriors = true;
};

// Evaluates every batch the sampler asks for, as a calibration's workers would, until it stops.
Sampling sample(DreamZs& dream, const std::vector<FactorPrior>& priors, const LogDensity& logLikelihood)
{
    Sampling run;
    std::vector<double> values;
    while (!dream.pending().empty()) {
        values.clear();
        for (const std::vector<double>& x : dream.pending()) {
            for (std::size_t j = 0; j < x.size(); ++j)
                run.allInsidePriors = run.allInsidePriors && priors[j].contains(x[j]);
            values.push_back(logLikelihood(x));
        }
        run.evaluations += values.size();
        dream.tell(values);
    }
    return run;
}

FactorPrior uniform(double lower, double upper)
{
    return {"x", PriorShape::Uniform, lower, upper};
}

// The posterior's draws: the second half of every chain.
struct Draws {
    std::vector<std::vector<double>> values; // per factor, pooled over the chains

    explicit Draws(const DreamZs& dream)
    {
        const std::size_t states = dream.generation() + 1;
        for (std::size_t j = 0; j < dream.dimensions(); ++j) {
            values.emplace_back();
            for (const auto& chain : dream.chainValues(j, states - states / 2))
                values.back().insert(values.back().end(), chain.begin(), chain.end());
        }
    }
    double mean(std::size_t j) const
    {
        double sum = 0.0;
        for (const double v : values[j])
            sum += v;
        return sum / static_cast<double>(values[j].size());
    }
    double covariance(std::size_t i, std::size_t j) const
    {
        const double mi = mean(i);
        const double mj = mean(j);
        double sum = 0.0;
        for (std::size_t k = 0; k < values[i].size(); ++k)
            sum += (values[i][k] - mi) * (values[j][k] - mj);
        return sum / static_cast<double>(values[i].size() - 1);
    }
    double sd(std::size_t j) const { return std::sqrt(covariance(j, j)); }
};

// A Gaussian posterior: every mean within 0.1 sd, every marginal sd within 10 %, every
// correlation within 0.1.
void expectGaussian(const Draws& draws, const std::vector<double>& mean, const std::vector<std::vector<double>>& cov)
{
    for (std::size_t i = 0; i < mean.size(); ++i) {
        const double sd = std::sqrt(cov[i][i]);
        EXPECT_NEAR(draws.mean(i), mean[i], 0.1 * sd) << "mean of factor " << i;
        EXPECT_NEAR(draws.sd(i), sd, 0.1 * sd) << "sd of factor " << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NEAR(draws.covariance(i, j) / (draws.sd(i) * draws.sd(j)),
                        cov[i][j] / std::sqrt(cov[i][i] * cov[j][j]), 0.1)
                << "correlation of factors " << i << " and " << j;
    }
}

struct Target {
    const char* name;
    std::vector<FactorPrior> priors;
    LogDensity logLikelihood;
    DreamZsSettings settings;
    std::function<void(const Draws&)> check;
};

// Correlation 0.9, unit sds.
Target correlatedGaussian()
{
    DreamZsSettings settings;
    settings.generations = 6000;
    return {"2-D Gaussian, correlation 0.9",
            {uniform(-10, 10), uniform(-10, 10)},
            [](std::span<const double> x) {
                return -0.5 * (x[0] * x[0] - 1.8 * x[0] * x[1] + x[1] * x[1]) / (1 - 0.81);
            },
            settings,
            [](const Draws& draws) { expectGaussian(draws, {0, 0}, {{1, 0.9}, {0.9, 1}}); }};
}

// Means i, sds 1 + i, correlations 0.5^|i - j|; the inverse of that correlation matrix is
// tridiagonal, (1 + rho^2 inside, 1 at the ends, -rho beside) / (1 - rho^2).
Target tenDimensionalGaussian()
{
    constexpr std::size_t d = 10;
    constexpr double rho = 0.5;
    std::vector<double> mean;
    std::vector<std::vector<double>> cov(d, std::vector<double>(d));
    for (std::size_t i = 0; i < d; ++i) {
        mean.push_back(static_cast<double>(i));
        for (std::size_t j = 0; j < d; ++j)
            cov[i][j] = (1.0 + i) * (1.0 + j) * std::pow(rho, std::fabs(static_cast<double>(i) - static_cast<double>(j)));
    }
    DreamZsSettings settings;
    settings.chains = 6;
    settings.generations = 12000;
    settings.seed = 3;
    return {"10-D Gaussian",
            std::vector<FactorPrior>(d, uniform(-60, 60)),
            [mean](std::span<const double> x) {
                std::vector<double> z(d);
                for (std::size_t i = 0; i < d; ++i)
                    z[i] = (x[i] - mean[i]) / (1.0 + i);
                double q = 0.0;
                for (std::size_t i = 0; i < d; ++i) {
                    const double diagonal = i == 0 || i == d - 1 ? 1.0 : 1.0 + rho * rho;
                    q += diagonal * z[i] * z[i];
                    if (i + 1 < d)
                        q -= 2 * rho * z[i] * z[i + 1];
                }
                return -0.5 * q / (1 - rho * rho);
            },
            settings,
            [mean, cov](const Draws& draws) { expectGaussian(draws, mean, cov); }};
}

// Haario et al. (1999): x1 ~ N(0, 100), y = x2 + b (x1^2 - 100) ~ N(0, 1) with b = 0.1, so x2
// has mean 0 and variance 1 + b^2 2 100^2 = 201. That variance rests on the fourth moment of x1,
// which the chains reach only in the banana's far arms: it converges slowly and is held to 25 %.
Target banana()
{
    DreamZsSettings settings;
    settings.chains = 10;
    settings.generations = 100000;
    return {"banana, b = 0.1",
            {uniform(-60, 60), uniform(-400, 40)},
            [](std::span<const double> x) {
                const double y = x[1] + 0.1 * (x[0] * x[0] - 100);
                return -0.5 * (x[0] * x[0] / 100 + y * y);
            },
            settings,
            [](const Draws& draws) {
                EXPECT_NEAR(draws.mean(0), 0, 0.1 * 10);
                EXPECT_NEAR(draws.mean(1), 0, 0.1 * std::sqrt(201.0));
                EXPECT_NEAR(draws.covariance(0, 0), 100, 10);
                EXPECT_NEAR(draws.covariance(1, 1), 201, 0.25 * 201);
                double sum = 0.0;
                double squares = 0.0;
                for (std::size_t k = 0; k < draws.values[0].size(); ++k) {
                    const double x1 = draws.values[0][k];
                    const double y = draws.values[1][k] + 0.1 * (x1 * x1 - 100);
                    sum += y;
                    squares += y * y;
                }
                const double n = static_cast<double>(draws.values[0].size());
                EXPECT_NEAR(sum / n, 0, 0.1);
                EXPECT_NEAR(std::sqrt(squares / n - sum / n * sum / n), 1, 0.1);
            }};
}

// 1/3 N(-5, 1) + 2/3 N(5, 1): both modes found, in their weights.
Target mixture()
{
    DreamZsSettings settings;
    settings.generations = 8000;
    return {"two separated Gaussians",
            {uniform(-20, 20)},
            [](std::span<const double> x) {
                return std::log(std::exp(-0.5 * (x[0] + 5) * (x[0] + 5)) / 3 +
                                2 * std::exp(-0.5 * (x[0] - 5) * (x[0] - 5)) / 3);
            },
            settings,
            [](const Draws& draws) {
                double above = 0.0;
                for (const double v : draws.values[0])
                    above += v > 0 ? 1.0 : 0.0;
                EXPECT_NEAR(above / static_cast<double>(draws.values[0].size()), 2.0 / 3, 0.05);
            }};
}

// y = a + b t with Gaussian noise of sd 0.5 through the likelihood a model's calibration uses;
// with a flat prior the posterior is N((X'X)^-1 X'y, 0.25 (X'X)^-1).
Target linearModel()
{
    std::vector<int> days;
    std::vector<double> y;
    FitRandom noise(5);
    for (int t = 0; t < 20; ++t) {
        days.push_back(t);
        y.push_back(1.0 + 0.3 * t + 0.5 * noise.normal());
    }
    const GaussianLikelihood likelihood({{"1", "y", days, y}}, {{"y", ErrorKind::Given, 0.5}});
    double st = 0, stt = 0, sy = 0, sty = 0;
    for (int t = 0; t < 20; ++t) {
        st += t;
        stt += t * t;
        sy += y[t];
        sty += t * y[t];
    }
    const double det = 20 * stt - st * st;
    const std::vector<double> mean{(stt * sy - st * sty) / det, (20 * sty - st * sy) / det};
    const std::vector<std::vector<double>> cov{{0.25 * stt / det, -0.25 * st / det}, {-0.25 * st / det, 0.25 * 20 / det}};
    DreamZsSettings settings;
    settings.generations = 6000;
    settings.seed = 2;
    return {"linear model",
            {uniform(-10, 10), uniform(-5, 5)},
            [likelihood, days](std::span<const double> ab) {
                SimulatedSeries simulated(1);
                for (const int t : days)
                    simulated[0].push_back(ab[0] + ab[1] * t);
                return likelihood.logLikelihood(simulated, {});
            },
            settings,
            [mean, cov](const Draws& draws) { expectGaussian(draws, mean, cov); }};
}

// A flat likelihood: the chains sample the priors themselves, which checks every prior's density.
// Normal(3, 2); log-uniform on 1 .. 100, mean 99 / ln 100, sd^2 = (100^2 - 1) / (2 ln 100) - mean^2;
// triangular on 0 .. 4, mean 2, variance (16 + 4 - 8) / 18.
Target priorsAlone()
{
    DreamZsSettings settings;
    settings.generations = 20000;
    settings.chains = 4;
    const double logUniformMean = 99 / std::log(100.0);
    const double logUniformSd = std::sqrt(9999 / (2 * std::log(100.0)) - logUniformMean * logUniformMean);
    return {"the priors alone",
            {{"n", PriorShape::Normal, 3, 2}, {"l", PriorShape::LogUniform, 1, 100}, {"t", PriorShape::Triangular, 0, 4}},
            [](std::span<const double>) { return 0.0; },
            settings,
            [=](const Draws& draws) {
                const std::vector<double> means{3, logUniformMean, 2};
                const std::vector<double> sds{2, logUniformSd, std::sqrt(12.0 / 18)};
                for (std::size_t j = 0; j < 3; ++j) {
                    EXPECT_NEAR(draws.mean(j), means[j], 0.1 * sds[j]) << "mean of factor " << j;
                    EXPECT_NEAR(draws.sd(j), sds[j], 0.1 * sds[j]) << "sd of factor " << j;
                }
            }};
}

// Mass against a bound, where many proposals fall outside: x0 is exponential with rate 50 cut
// at 1 (mean and sd 1/50 but for e^-50), x1 the standard normal of its prior.
Target againstABound()
{
    DreamZsSettings settings;
    settings.generations = 6000;
    return {"against a bound",
            {uniform(0, 1), {"y", PriorShape::Normal, 0, 1}},
            [](std::span<const double> x) { return -50 * x[0]; },
            settings,
            [](const Draws& draws) {
                EXPECT_NEAR(draws.mean(0), 0.02, 0.1 * 0.02);
                EXPECT_NEAR(draws.sd(0), 0.02, 0.1 * 0.02);
                EXPECT_NEAR(draws.mean(1), 0, 0.1);
                EXPECT_NEAR(draws.sd(1), 1, 0.1);
            }};
}

TEST(DreamZs, SamplesTargetsWithKnownMoments)
{
    for (const Target& target :
         {correlatedGaussian(), tenDimensionalGaussian(), banana(), mixture(), linearModel(), priorsAlone(),
          againstABound()}) {
        SCOPED_TRACE(target.name);
        DreamZs dream(target.priors, target.settings);
        const Sampling run = sample(dream, target.priors, target.logLikelihood);
        EXPECT_EQ(dream.stop(), DreamStop::Generations);
        EXPECT_TRUE(run.allInsidePriors);
        target.check(Draws(dream));
        double largestRhat = 0.0;
        for (const double r : dream.rhat())
            largestRhat = std::max(largestRhat, r);
        EXPECT_LT(largestRhat, 1.05);
        std::cout << target.name << ": " << run.evaluations << " evaluations, acceptance " << dream.acceptanceRate()
                  << ", largest R-hat " << largestRhat << '\n';
    }
}

// The state with its samples kept apart as rows, the archive's later rows rebuilt from them.
DreamZs throughSamplesApart(const DreamZs& dream)
{
    return DreamZs::fromState(dream.stateWithoutSamples(), dream.sampleRows(0));
}

// The same priors, settings and seed give the same chains, however often the sampler is written
// out and read back, whole or with its samples apart, between generations or with one pending.

TEST(DreamZs, ResumesFromItsStateWithTheSameChains)
{
    for (const Target& target : {correlatedGaussian(), againstABound()}) {
        SCOPED_TRACE(target.name);
        DreamZsSettings settings = target.settings;
        settings.generations = 300;
        DreamZs straight(target.priors, settings);
        sample(straight, target.priors, target.logLikelihood);

        DreamZs interrupted(target.priors, settings);
        interrupted = throughSamplesApart(interrupted); // before the starting points are told
        std::vector<double> values;
        for (int generation = 0; !interrupted.pending().empty(); ++generation) {
            if (generation % 7 == 3)
                interrupted = DreamZs::fromState(interrupted.state());
            if (generation % 4 == 1)
                interrupted = throughSamplesApart(interrupted);
            values.clear();
            for (const std::vector<double>& x : interrupted.pending())
                values.push_back(target.logLikelihood(x));
            interrupted.tell(values);
            if (generation % 5 == 0)
                interrupted = DreamZs::fromState(interrupted.state());
        }
        EXPECT_EQ(interrupted.state(), straight.state());
        EXPECT_EQ(straight.generation(), 300u);
        EXPECT_EQ(straight.samples().size(), 301u * 3);
        EXPECT_EQ(straight.archiveSize(), 20u + 30 * 3);

        settings.seed = 99;
        DreamZs other(target.priors, settings);
        sample(other, target.priors, target.logLikelihood);
        EXPECT_NE(other.state(), straight.state());
    }
}

// Runs made as a calibration's workers end them, in no order: each time, one chain's pending
// proposal, chosen at random, is told, and whoever goes on then asks for its next run.
void sampleOutOfOrder(DreamZs& dream, const LogDensity& logLikelihood, std::uint64_t seed)
{
    FitRandom order(seed);
    while (!dream.pending().empty()) {
        const std::size_t i = order.below(dream.pending().size());
        dream.tellChain(dream.pendingChains()[i], logLikelihood(dream.pending()[i]));
    }
}

// Whichever chain's run ends first, the chains are the same: their draws and jumps depend on
// nothing the order changes, and where the chains converge, what went beyond is dropped.
TEST(DreamZs, GivesTheSameChainsWhateverOrderTheRunsEndIn)
{
    for (const Target& target : {againstABound(), correlatedGaussian()}) {
        SCOPED_TRACE(target.name);
        for (const double untilRhat : {0.0, 1.1}) {
            DreamZsSettings settings = target.settings;
            settings.generations = 400;
            settings.untilRhat = untilRhat;
            DreamZs inBatches(target.priors, settings);
            sample(inBatches, target.priors, target.logLikelihood);
            EXPECT_EQ(inBatches.stop(), untilRhat > 1.0 ? DreamStop::Converged : DreamStop::Generations);
            for (const std::uint64_t seed : {1, 2}) {
                DreamZs outOfOrder(target.priors, settings);
                sampleOutOfOrder(outOfOrder, target.logLikelihood, seed);
                EXPECT_EQ(outOfOrder.state(), inBatches.state()) << "until R-hat " << untilRhat << ", order " << seed;
            }
        }
    }
}

// Many proposals fall outside and are never run. The chains go on by themselves through them,
// so that a round still asks for a run of nearly every chain, and none goes further ahead of
// the slowest than it may.
TEST(DreamZs, RejectsProposalsOutsideThePriorWithoutRunningThem)
{
    const Target target = againstABound();
    const std::vector<FactorPrior>& priors = target.priors;
    DreamZsSettings settings = target.settings;
    settings.generations = 2000;
    DreamZs dream(priors, settings);
    std::size_t evaluations = 0;
    std::size_t rounds = 0;
    std::size_t fullRounds = 0;
    std::vector<double> values;
    while (!dream.pending().empty()) {
        values.clear();
        for (const std::vector<double>& x : dream.pending()) {
            EXPECT_TRUE(priors[0].contains(x[0]));
            values.push_back(target.logLikelihood(x));
        }
        evaluations += values.size();
        ++rounds;
        fullRounds += values.size() == settings.chains ? 1 : 0;
        dream.tell(values);
        for (std::size_t c = 0; c < settings.chains; ++c) {
            EXPECT_GE(dream.chainGeneration(c), dream.generation());
            EXPECT_LE(dream.chainGeneration(c), dream.generation() + dream.mostAhead());
        }
    }
    EXPECT_EQ(dream.runs(), evaluations);
    EXPECT_LT(evaluations, 3u + 2000 * 3 * 3 / 4);
    EXPECT_GT(fullRounds, rounds * 9 / 10);
    EXPECT_EQ(dream.samples().size(), 2001u * 3);
    // Failed runs are rejected too.
    DreamZs failing(priors, settings);
    sample(failing, priors, [](std::span<const double> x) { return x[0] > 0.5 ? std::nan("") : 0.0; });
    for (std::size_t i = failing.samples().size() / 2; i < failing.samples().size(); ++i)
        EXPECT_LE(failing.samples()[i].x[0], 0.5);
}

TEST(DreamZs, StopsOnceEveryRhatIsBelowTheThreshold)
{
    const Target target = correlatedGaussian();
    DreamZsSettings settings = target.settings;
    settings.untilRhat = 1.1;
    DreamZs dream(target.priors, settings);
    sample(dream, target.priors, target.logLikelihood);
    EXPECT_EQ(dream.stop(), DreamStop::Converged);
    EXPECT_LT(dream.generation(), settings.generations);
    EXPECT_EQ(dream.generation() % settings.archiveEvery, 0u);
    for (const double r : dream.rhat())
        EXPECT_LT(r, 1.1);
}

TEST(DreamZs, RefusesSettingsAndStatesItCannotUse)
{
    EXPECT_THROW(DreamZs({}, DreamZsSettings{}), std::invalid_argument);
    DreamZsSettings oneChain;
    oneChain.chains = 1;
    EXPECT_THROW(DreamZs({uniform(0, 1)}, oneChain), std::invalid_argument);
    EXPECT_THROW(DreamZs({uniform(1, 0)}, DreamZsSettings{}), std::invalid_argument);
    const std::string state = DreamZs({uniform(0, 1)}, DreamZsSettings{}).state();
    EXPECT_THROW(DreamZs::fromState(state.substr(0, state.size() - 10)), StateTextError);
    EXPECT_THROW(DreamZs::fromState("sce-ua 1\n"), StateTextError);

    // Samples kept apart: missing, one short, or a row out of its place.
    DreamZs dream({uniform(0, 1)}, DreamZsSettings{});
    for (int generation = 0; generation < 12; ++generation)
        dream.tell(std::vector<double>(dream.pending().size(), 0.0));
    const std::string apart = dream.stateWithoutSamples();
    const std::string rows = dream.sampleRows(0);
    EXPECT_EQ(DreamZs::fromState(apart, rows).state(), dream.state());
    EXPECT_THROW(DreamZs::fromState(apart), StateTextError);
    EXPECT_THROW(DreamZs::fromState(apart, rows.substr(0, rows.size() - 1)), StateTextError);
    EXPECT_THROW(DreamZs::fromState(apart, dream.sampleRows(1)), StateTextError);
}

} // namespace
} // namespace kestrin
