// SPDX-License-Identifier: GPL-3.0-or-later
// SCE-UA on the functions it was first shown on, through the batches a fit evaluates, and its
// bounds, stops and resumption.
#include "TestFunctions.h"
#include "fitting/MeasuredSeries.h"
#include "fitting/SceUa.h"
#include "fitting/StateText.h"
#include "fitting/WeightedSumOfSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <vector>

namespace kestrin {
namespace {

using Function = std::function<double(std::span<const double>)>;

struct Minimisation {
    std::vector<std::vector<double>> evaluated;
    bool allInside = true;
};

// Evaluates every batch the optimiser asks for, as a fit's workers would, until it stops.
Minimisation minimise(SceUa& sce, const Function& f, const std::vector<double>& lower, const std::vector<double>& upper)
{
    Minimisation run;
    std::vector<double> values;
    while (!sce.pending().empty()) {
        values.clear();
        for (const std::vector<double>& x : sce.pending()) {
            for (std::size_t i = 0; i < x.size(); ++i)
                run.allInside = run.allInside && x[i] >= lower[i] && x[i] <= upper[i];
            run.evaluated.push_back(x);
            values.push_back(f(x));
        }
        sce.tell(values);
    }
    return run;
}

// A line y = 2 + 0.5 t through data with a known least-squares solution, through the objective a
// model's fit minimises.
struct LineFit {
    std::vector<double> times{0, 1, 2, 3, 4, 5};
    WeightedSumOfSquares objective{{{"1", "y", {0, 1, 2, 3, 4, 5}, {2.1, 2.4, 3.1, 3.4, 4.1, 4.4}}},
                                   {{"y", ErrorKind::Given, 0.2}}};

    double operator()(std::span<const double> ab) const
    {
        SimulatedSeries simulated(1);
        for (const double t : times)
            simulated[0].push_back(ab[0] + ab[1] * t);
        return objective.value(simulated);
    }
    // The least-squares line's weighted squared residuals: b = Sty / Stt, a = mean y - b mean t.
    static double minimum()
    {
        const std::vector<double> y{2.1, 2.4, 3.1, 3.4, 4.1, 4.4};
        const double meanY = 19.5 / 6;
        double sty = 0.0;
        double stt = 0.0;
        for (int t = 0; t < 6; ++t) {
            sty += (t - 2.5) * (y[t] - meanY);
            stt += (t - 2.5) * (t - 2.5);
        }
        const double b = sty / stt;
        const double a = meanY - b * 2.5;
        double sum = 0.0;
        for (int t = 0; t < 6; ++t)
            sum += (a + b * t - y[t]) * (a + b * t - y[t]) / 0.04;
        return sum;
    }
};

struct Oracle {
    const char* name;
    Function f;
    std::vector<double> lower;
    std::vector<double> upper;
    double minimum;
};

std::vector<Oracle> oracles()
{
    return {
        {"Goldstein-Price", testfunctions::goldsteinPrice, {-2, -2}, {2, 2}, 3.0},
        {"Hartmann 6-D", testfunctions::hartmann6, std::vector<double>(6, 0.0), std::vector<double>(6, 1.0), -3.32237},
        {"Rosenbrock 2-D", testfunctions::rosenbrock, {-5, -5}, {5, 5}, 0.0},
        {"a line through the weighted sum of squares", LineFit{}, {0, -2}, {5, 2}, LineFit::minimum()},
    };
}

TEST(SceUa, FindsTheGlobalMinimaWithinTheBoundsAndTheBudget)
{
    for (const Oracle& oracle : oracles()) {
        SCOPED_TRACE(oracle.name);
        SceUa sce(oracle.lower, oracle.upper, SceUaSettings{});
        const Minimisation run = minimise(sce, oracle.f, oracle.lower, oracle.upper);
        EXPECT_NE(sce.stop(), SceUaStop::Running);
        EXPECT_LE(sce.evaluations(), 5000u);
        EXPECT_EQ(sce.evaluations(), run.evaluated.size());
        EXPECT_NEAR(sce.bestValue(), oracle.minimum, 1e-4);
        EXPECT_TRUE(run.allInside);
        std::cout << oracle.name << ": " << sce.evaluations() << " evaluations, "
                  << (sce.stop() == SceUaStop::Converged ? "converged" : "at the most evaluations") << ", best "
                  << sce.bestValue() - oracle.minimum << " above the minimum\n";
    }
}

// Harder problems: what SCE-UA needs on them is reported, not held to a budget.
TEST(SceUa, ReportsWhatTenDimensionalProblemsNeed)
{
    const std::vector<Oracle> hard{
        {"Rosenbrock 10-D", testfunctions::rosenbrock, std::vector<double>(10, -5), std::vector<double>(10, 5), 0.0},
        {"Griewank 10-D", testfunctions::griewank, std::vector<double>(10, -600), std::vector<double>(10, 600), 0.0},
    };
    for (const Oracle& oracle : hard) {
        SCOPED_TRACE(oracle.name);
        SceUaSettings settings;
        settings.maxEvaluations = 200000;
        SceUa sce(oracle.lower, oracle.upper, settings);
        const Minimisation run = minimise(sce, oracle.f, oracle.lower, oracle.upper);
        EXPECT_TRUE(run.allInside);
        EXPECT_LT(sce.bestValue(), 0.1);
        std::cout << oracle.name << ": " << sce.evaluations() << " evaluations to "
                  << (sce.stop() == SceUaStop::Converged ? "converge" : "the most allowed") << ", best "
                  << sce.bestValue() << '\n';
    }
}

TEST(SceUa, StopsAtTheMostEvaluationsAndCountsFailedRunsAsWorst)
{
    SceUaSettings settings;
    settings.maxEvaluations = 137;
    SceUa sce({-5, -5}, {5, 5}, settings);
    // Runs that fail (not a number) on half the space never become the best.
    const Function failing = [](std::span<const double> x) {
        return x[0] > 0 ? std::numeric_limits<double>::quiet_NaN() : testfunctions::rosenbrock(x);
    };
    const Minimisation run = minimise(sce, failing, {-5, -5}, {5, 5});
    EXPECT_EQ(sce.stop(), SceUaStop::MaxEvaluations);
    EXPECT_EQ(sce.evaluations(), 137u);
    EXPECT_EQ(run.evaluated.size(), 137u);
    EXPECT_LE(sce.best()[0], 0.0);
    EXPECT_FALSE(std::isnan(sce.bestValue()));
}

// The same set-up and seed give the same evaluations, however often the run is written out and
// read back, between batches or with a batch pending; another seed gives others.
TEST(SceUa, ResumesFromItsStateWithTheSameEvaluations)
{
    const std::vector<double> lower{-2, -2};
    const std::vector<double> upper{2, 2};
    SceUaSettings settings;
    settings.seed = 7;
    SceUa straight(lower, upper, settings);
    const Minimisation expected = minimise(straight, testfunctions::goldsteinPrice, lower, upper);

    SceUa interrupted(lower, upper, settings);
    std::vector<std::vector<double>> evaluated;
    std::vector<double> values;
    for (int batch = 0; !interrupted.pending().empty(); ++batch) {
        // A kill with the batch pending, then one after the batch's results were taken.
        interrupted = SceUa::fromState(interrupted.state());
        values.clear();
        for (const std::vector<double>& x : interrupted.pending()) {
            evaluated.push_back(x);
            values.push_back(testfunctions::goldsteinPrice(x));
        }
        interrupted.tell(values);
        if (batch % 3 == 0)
            interrupted = SceUa::fromState(interrupted.state());
    }
    EXPECT_EQ(evaluated, expected.evaluated);
    EXPECT_EQ(interrupted.state(), straight.state());

    settings.seed = 8;
    SceUa other(lower, upper, settings);
    EXPECT_NE(minimise(other, testfunctions::goldsteinPrice, lower, upper).evaluated, expected.evaluated);
}

TEST(SceUa, RefusesBadBoundsAndBrokenStates)
{
    EXPECT_THROW(SceUa({0, 1}, {1, 1}, SceUaSettings{}), std::invalid_argument);
    EXPECT_THROW(SceUa({0}, {1, 2}, SceUaSettings{}), std::invalid_argument);
    SceUa sce({0, 0}, {1, 1}, SceUaSettings{});
    EXPECT_THROW(sce.tell(std::vector<double>{1.0}), std::invalid_argument);
    std::string state = sce.state();
    EXPECT_THROW(SceUa::fromState(state.substr(0, state.size() / 2)), StateTextError);
    state.replace(state.find("lower 0"), 7, "lower x");
    EXPECT_THROW(SceUa::fromState(state), StateTextError);
}

} // namespace
} // namespace kestrin
