// SPDX-License-Identifier: GPL-3.0-or-later
// The weighted sum of squares and the Gaussian likelihood against values computed by hand, the
// measurement errors they weigh by, and the words they print.
#include "fitting/GaussianLikelihood.h"
#include "fitting/WeightedSumOfSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace kestrin {
namespace {

// Two treatments measuring Cf, one also Cr.
std::vector<MeasuredSeries> measured()
{
    return {
        {"1", "Cf", {100, 200, 300}, {1, 2, 3}},
        {"1", "Cr", {100, 200}, {100, 200}},
        {"2", "Cf", {150}, {5}},
    };
}

TEST(StateError, ReadsGivenPercentAndFittedErrorsAndRefusesTheRest)
{
    const StateError given = parseStateError("Cf=25");
    EXPECT_EQ(given.state, "Cf");
    EXPECT_EQ(given.kind, ErrorKind::Given);
    EXPECT_EQ(given.amount, 25.0);
    const StateError percent = parseStateError("Cr=10%");
    EXPECT_EQ(percent.kind, ErrorKind::Percent);
    EXPECT_EQ(percent.amount, 10.0);
    EXPECT_EQ(parseStateError("Cw=fit").kind, ErrorKind::Fitted);
    for (const char* bad : {"Cf", "=25", "Cf=", "Cf=%", "Cf=-1", "Cf=0%", "Cf=2x", "Cf=nan", "Cf=inf"}) {
        SCOPED_TRACE(bad);
        try {
            parseStateError(bad);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + bad + "\""), std::string::npos) << error.what();
        }
    }
}

TEST(WeightedSumOfSquares, WeighsEachStateByItsError)
{
    const SimulatedSeries simulated{{2, 2, 2}, {110, 180}, {7}};
    // Cf by its spread: treatment 1's sample sd is 1; treatment 2's single value takes the sd of
    // every Cf value (1, 2, 3, 5: variance 35/12). Cr by 10 % of each value.
    const WeightedSumOfSquares objective(measured(), {parseStateError("Cr=10%")});
    EXPECT_NEAR(objective.value(simulated), 1 + 0 + 1 + 1 + 1 + 4 / (35.0 / 12), 1e-12);
    EXPECT_EQ(objective.measurementCount(), 6u);
    EXPECT_EQ(objective.definition(),
              "objective: the sum over 6 measurements of ((simulated - measured) / SD)^2\n"
              "SD of Cf: the standard deviation of the treatment's measurements (1: 1, 2: 1.707825127659933)\n"
              "SD of Cr: 10 % of each measured value\n");

    const WeightedSumOfSquares given(measured(), {parseStateError("Cf=2"), parseStateError("Cr=10")});
    EXPECT_NEAR(given.value(simulated), (1 + 0 + 1 + 4) / 4.0 + (1 + 4), 1e-12);

    SimulatedSeries failed = simulated;
    failed[1][0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(objective.value(failed)));
    EXPECT_THROW(objective.value({{2, 2, 2}, {110, 180}}), std::invalid_argument);
}

TEST(WeightedSumOfSquares, RefusesErrorsItCannotUse)
{
    const std::vector<std::vector<StateError>> refused{
        {parseStateError("Cf=fit")},                          // an optimiser cannot fit an error
        {parseStateError("Cw=3")},                            // no measurement of Cw
        {parseStateError("Cf=3"), parseStateError("Cf=4")},  // two errors for Cf
    };
    for (const auto& errors : refused)
        EXPECT_THROW(WeightedSumOfSquares(measured(), errors), std::invalid_argument);
    // A percentage of a measured zero, and measurements without any spread.
    EXPECT_THROW(WeightedSumOfSquares({{"1", "Cf", {100}, {0}}}, {parseStateError("Cf=5%")}), std::invalid_argument);
    EXPECT_THROW(WeightedSumOfSquares({{"1", "Cf", {100, 200}, {4, 4}}}, {}), std::invalid_argument);
}

TEST(GaussianLikelihood, SumsTheLogDensitiesOfEveryMeasurement)
{
    const double logRootTwoPi = 0.5 * std::log(2 * std::numbers::pi);
    const SimulatedSeries simulated{{2, 2, 2}, {110, 180}, {7}};
    // Cf given as 2, Cr fitted: the factor sd:Cr, its prior 1 % to 100 % of the mean Cr of 150.
    const GaussianLikelihood likelihood(measured(), {parseStateError("Cf=2")});
    ASSERT_EQ(likelihood.errorFactorPriors().size(), 1u);
    const FactorPrior& prior = likelihood.errorFactorPriors().front();
    EXPECT_EQ(prior.name, "sd:Cr");
    EXPECT_EQ(prior.shape, PriorShape::LogUniform);
    EXPECT_DOUBLE_EQ(prior.first, 1.5);
    EXPECT_DOUBLE_EQ(prior.second, 150.0);

    const std::vector<double> sdCr{10.0};
    const double expected = -0.5 * (0.25 + 0 + 0.25 + 1) - 4 * std::log(2.0) - 0.5 * (1 + 4) - 2 * std::log(10.0) -
                            6 * logRootTwoPi;
    EXPECT_NEAR(likelihood.logLikelihood(simulated, sdCr), expected, 1e-12);
    EXPECT_THROW(likelihood.logLikelihood(simulated, {}), std::invalid_argument);
    EXPECT_EQ(likelihood.definition(),
              "log-likelihood: the sum over 6 measurements of -((simulated - measured) / SD)^2 / 2 - ln(SD) - ln(2 pi) / 2\n"
              "SD of Cf: 2 (given)\n"
              "SD of Cr: fitted as sd:Cr, log-uniform from 1.5 to 150\n");
}

} // namespace
} // namespace kestrin
