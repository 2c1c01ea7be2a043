// SPDX-License-Identifier: GPL-3.0-or-later
// The estimators on functions whose indices are known exactly, through the same design and
// analysis code the model's ensembles use.
#include "ensemble/Factors.h"
#include "ensemble/MeasureSpread.h"
#include "ensemble/MorrisDesign.h"
#include "ensemble/MorrisIndices.h"
#include "ensemble/OneAtATimeDesign.h"
#include "ensemble/OneAtATimeIndices.h"
#include "ensemble/PartialRankCorrelations.h"
#include "ensemble/RandomDesign.h"
#include "ensemble/SaltelliDesign.h"
#include "ensemble/SobolIndices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using TestFunction = std::function<double(std::span<const double> unit)>;

// Calls f once per row and keeps the row order, so outputs[r] belongs to design.row(r). The Sobol
// estimator gets no design, only this vector, and finds the members of a block by their position
// in it.
std::vector<double> evaluate(const UnitDesign& design, const TestFunction& f)
{
    std::vector<double> outputs;
    for (std::size_t r = 0; r < design.rows(); ++r)
        outputs.push_back(f(design.row(r)));
    return outputs;
}

// Maps the unit inputs to [-pi, pi] before applying the formula; u = 0.5 becomes x = 0, so the
// centre point gives 0. The third input appears only as a multiplier of sin(x1), whose mean is
// zero, so it has no first-order effect of its own but does have a total effect.
double ishigami(std::span<const double> u)
{
    const double pi = std::numbers::pi;
    const double x1 = -pi + 2 * pi * u[0];
    const double x2 = -pi + 2 * pi * u[1];
    const double x3 = -pi + 2 * pi * u[2];
    return std::sin(x1) + 7.0 * std::sin(x2) * std::sin(x2) + 0.1 * std::pow(x3, 4) * std::sin(x1);
}

// A smaller coefficient makes a stronger factor: with 0 the term in sobolG runs from 0 to 2, with
// 99 only from 0.99 to 1.01. The number of entries is the function's dimension and must agree with
// the 8 given in sobolOracles.
const std::vector<double> kGCoefficients{0, 1, 4.5, 9, 99, 99, 99, 99};

double sobolG(std::span<const double> u)
{
    double product = 1.0;
    // Over a uniform u[i] the mean of |4u - 2| is 1, so each term has mean 1 whatever its
    // coefficient. That is what lets sobolGIndices build the variance of the product from the
    // variances of the terms.
    for (std::size_t i = 0; i < kGCoefficients.size(); ++i)
        product *= (std::fabs(4 * u[i] - 2) + kGCoefficients[i]) / (1 + kGCoefficients[i]);
    return product;
}

// Analytic first-order and total indices of the G function.
void sobolGIndices(std::vector<double>& first, std::vector<double>& total)
{
    std::vector<double> partial;
    double all = 1.0;
    for (double a : kGCoefficients) {
        // The variance of one term, 1/3 for coefficient 0 and 1/12 for coefficient 1.
        partial.push_back(1.0 / (3.0 * (1 + a) * (1 + a)));
        all *= 1 + partial.back();
    }
    // A second loop, because the total variance, all - 1, is known only once the product over all
    // the coefficients is complete.
    for (double v : partial) {
        first.push_back(v / (all - 1));
        // The total index counts this term's variance together with its interactions, so v is
        // multiplied by the product of the other factors' (1 + v). For coefficient 0, all is about
        // 1.4654, which gives a first-order index of 0.716 and a total of 0.787.
        total.push_back(v * all / (1 + v) / (all - 1));
    }
}

// A function with its known indices. Both vectors are read by factor number up to dimension, so
// they need that many entries.
struct SobolOracle {
    std::string name;
    std::size_t dimension;
    TestFunction function;
    std::vector<double> first;
    std::vector<double> total;
};

std::vector<SobolOracle> sobolOracles()
{
    std::vector<double> gFirst;
    std::vector<double> gTotal;
    sobolGIndices(gFirst, gTotal);
    // In the Ishigami row the second factor takes part in no interaction, so its two indices are
    // equal. The first and third share one interaction of 0.2437: 0.3139 + 0.2437 = 0.5576, and
    // 0.3139 + 0.4424 + 0.2437 = 1.
    return {
        {"Ishigami", 3, ishigami, {0.3139, 0.4424, 0.0}, {0.5576, 0.4424, 0.2437}},
        {"SobolG", 8, sobolG, gFirst, gTotal},
    };
}

TEST(EstimatorOracleTest, SobolIndicesOfKnownFunctionsAreWithinTolerancesAndInsideTheirIntervals)
{
    for (const SobolOracle& oracle : sobolOracles()) {
        SCOPED_TRACE(oracle.name);
        const Factors factors = ungroupedFactors(oracle.dimension);
        // Without second-order indices a base point takes dimension + 2 rows, so 1024 of them cost
        // 5120 evaluations for Ishigami and 10240 for the G function.
        const UnitDesign design = saltelliDesign(factors, 1024, false);
        const IndexEstimates estimates = sobolIndices(factors, evaluate(design, oracle.function), false, 1000, 1);
        // Two indices per factor, the first-order one at 2j and the total at 2j + 1. A wrong size
        // has to stop the test here, before the loop reads by these positions.
        ASSERT_EQ(estimates.indices.size(), 2 * oracle.dimension);
        EXPECT_EQ(estimates.blocksUsed, 1024u);
        for (std::size_t j = 0; j < oracle.dimension; ++j) {
            for (const auto& [index, expected] :
                 {std::pair{estimates.indices[2 * j], oracle.first[j]}, std::pair{estimates.indices[2 * j + 1], oracle.total[j]}}) {
                SCOPED_TRACE(index.index + " of " + index.factor);
                // Closeness and coverage are separate demands: an estimate within 0.02 still fails
                // if its interval leaves out the exact value. For an index of exactly 0 the lower
                // limit must therefore reach 0 or below.
                EXPECT_NEAR(index.value, expected, 0.02);
                EXPECT_LE(index.low, expected);
                EXPECT_GE(index.high, expected);
            }
        }
    }
}

TEST(EstimatorOracleTest, SecondOrderIndicesOfIshigamiFindTheOneInteraction)
{
    const Factors factors = ungroupedFactors(3);
    const UnitDesign design = saltelliDesign(factors, 1024, true);
    const IndexEstimates estimates = sobolIndices(factors, evaluate(design, ishigami), true, 200, 1);
    // Six first-order and total indices for three factors, followed by one for each of the three
    // pairs.
    ASSERT_EQ(estimates.indices.size(), 9u);
    // S13 = ST3 (x3 acts only through x1); S12 = S23 = 0.
    const double expected[] = {0.0, 0.2437, 0.0};
    for (int p = 0; p < 3; ++p) {
        // The pairs follow the 2 * 3 entries of the single factors, in the order x1*x2, x1*x3,
        // x2*x3, so the interaction is expected at position 7.
        const SensitivityIndex& s2 = estimates.indices[6 + static_cast<std::size_t>(p)];
        EXPECT_EQ(s2.index, "S2");
        EXPECT_NEAR(s2.value, expected[p], 0.05) << s2.factor;
    }
    EXPECT_EQ(estimates.indices[7].factor, "x1*x3");
}

TEST(EstimatorOracleTest, MorrisOnALinearFunctionGivesTheCoefficients)
{
    const std::vector<double> coefficients{3.0, -2.0, 0.5, 0.0};
    auto linear = [&](std::span<const double> u) {
        // The constant 1 cancels in the differences between neighbouring points, so it must not
        // show in the indices.
        double y = 1.0;
        for (std::size_t i = 0; i < coefficients.size(); ++i)
            y += coefficients[i] * u[i];
        return y;
    };
    for (int levels : {2, 4}) {
        SCOPED_TRACE(levels);
        const Factors factors = ungroupedFactors(coefficients.size());
        const UnitDesign design = morrisDesign(factors, 10, levels, 3);
        const IndexEstimates estimates = morrisIndices(factors, design, evaluate(design, linear), 100, 1);
        // Three indices per factor: the mean effect, the mean absolute effect and the spread of
        // the effects. On a linear function each step gives the coefficient itself, so -2 must
        // give -2, 2 and 0.
        ASSERT_EQ(estimates.indices.size(), 3 * coefficients.size());
        for (std::size_t j = 0; j < coefficients.size(); ++j) {
            // A tolerance of 0 makes EXPECT_NEAR demand equality, which is possible with two
            // levels because the coordinates are then 0 and 1 and the coefficients are exact in
            // binary.
            const double tolerance = levels == 2 ? 0.0 : 1e-12; // thirds are not exact in binary
            EXPECT_NEAR(estimates.indices[3 * j].value, coefficients[j], tolerance);
            EXPECT_NEAR(estimates.indices[3 * j + 1].value, std::fabs(coefficients[j]), tolerance);
            EXPECT_NEAR(estimates.indices[3 * j + 2].value, 0.0, tolerance);
            if (levels == 2) {
                EXPECT_EQ(estimates.indices[3 * j + 2].value, 0.0);
            }
        }
    }
}

TEST(EstimatorOracleTest, OneAtATimeOnALinearFunctionGivesItsSlopesElasticitiesAndVarianceShares)
{
    // y = 1 + 3 x1 - 2 x2 with x1 uniform on [0, 2] and x2 normal (mean 1, sd 0.5): variances
    // 9 * 4/12 = 3 and 4 * 0.25 = 1 (the spline holds the normal's tails to +-3 sigma).
    std::vector<ParameterRange> ranges(2);
    ranges[0].first = 0;
    ranges[0].second = 2;
    ranges[1].distribution = Distribution::Normal;
    ranges[1].first = 1;
    ranges[1].second = 0.5;
    const Factors factors = ungroupedFactors(2);
    const UnitDesign unit = oneAtATimeDesign(factors);
    // One row at the medians and six for each of the two factors.
    ASSERT_EQ(unit.rows(), 13u);
    // The copy is turned into parameter values, which the model function and the estimator take,
    // while unit keeps the quantiles for the check of the design at the end.
    UnitDesign values = unit;
    for (std::size_t r = 0; r < values.rows(); ++r)
        for (std::size_t c = 0; c < 2; ++c)
            values.row(r)[c] = ranges[c].valueAt(unit.row(r)[c]);
    const std::vector<double> outputs = evaluate(values, [](std::span<const double> x) { return 1 + 3 * x[0] - 2 * x[1]; });
    const IndexEstimates estimates = oneAtATimeIndices(factors, ranges, values, outputs);
    ASSERT_EQ(estimates.indices.size(), 6u);
    // Both parameters have median 1, so the output there is 2. The elasticities, slope times
    // parameter over output, are then 1.5 and -1.
    const double median = 1 + 3 * 1 - 2 * 1;
    EXPECT_NEAR(estimates.indices[0].value, 3.0, 1e-9);
    EXPECT_NEAR(estimates.indices[1].value, 3.0 * 1 / median, 1e-9);
    EXPECT_NEAR(estimates.indices[3].value, -2.0, 1e-9);
    EXPECT_NEAR(estimates.indices[4].value, -2.0 * 1 / median, 1e-9);
    // Shares of the total variance 3 + 1 = 4. They have a wider tolerance than the slopes because
    // the variance comes from a spline through a few quantiles.
    EXPECT_NEAR(estimates.indices[2].value, 0.75, 0.01);
    EXPECT_NEAR(estimates.indices[5].value, 0.25, 0.01);
    // This method gives its slope no interval, and the lower limit says so with NaN.
    EXPECT_TRUE(std::isnan(estimates.indices[0].low));

    // Each row after the first moves one factor away from the median, six times in turn.
    for (std::size_t r = 1; r < unit.rows(); ++r) {
        // Rows 1 to 6 move the first factor and rows 7 to 12 the second: row 8 gives 7 / 6 = 1 and
        // takes quantile 7 % 6 = 1. The other factor is found as 1 - moved, which holds for two
        // factors only.
        const std::size_t moved = (r - 1) / 6;
        EXPECT_EQ(unit.row(r)[moved], kSigmaQuantiles[(r - 1) % 6]);
        EXPECT_EQ(unit.row(r)[1 - moved], 0.5);
    }
}

TEST(EstimatorOracleTest, TheMonotoneSplineKeepsMonotoneDataMonotone)
{
    const std::vector<double> x{0, 1, 2, 3, 4};
    const std::vector<double> y{0, 0.1, 5, 5.1, 5.2}; // a step an ordinary cubic overshoots
    const std::vector<double> slopes = monotoneSlopes(x, y);
    double last = -1;
    // Steps of 0.01 from the first knot to the last. Dividing an integer avoids the rounding a
    // repeated addition would build up, so the knots themselves are hit exactly.
    for (int i = 0; i <= 400; ++i) {
        const double value = monotoneSpline(x, y, slopes, i / 100.0);
        EXPECT_GE(value, last);
        last = value;
    }
    // The curve must pass through the data, so at the knot x = 2 it returns y = 5 without
    // rounding.
    EXPECT_EQ(monotoneSpline(x, y, slopes, 2.0), 5.0);
}

TEST(EstimatorOracleTest, BlocksWithAFailedMemberAreDroppedWhole)
{
    const Factors factors = ungroupedFactors(3);
    const UnitDesign sobol = saltelliDesign(factors, 64, false);
    std::vector<double> outputs = evaluate(sobol, ishigami);
    // With three factors a block is five consecutive rows, A, AB_1 to AB_3 and B, so base point b
    // starts at 5b.
    outputs[0] = NAN;        // base point 0's A
    outputs[5 * 3 + 2] = NAN; // base point 3's AB_2
    outputs[5 * 3 + 4] = NAN; // and its B: still one block
    const IndexEstimates estimates = sobolIndices(factors, outputs, false, 10, 1);
    // Three failed outputs in two blocks count as two dropped, leaving 64 - 2 = 62.
    EXPECT_EQ(estimates.blocksDropped, 2u);
    EXPECT_EQ(estimates.blocksUsed, 62u);
    for (const SensitivityIndex& index : estimates.indices)
        EXPECT_TRUE(std::isfinite(index.value));

    const UnitDesign morris = morrisDesign(factors, 5, 4, 1);
    std::vector<double> morrisOutputs = evaluate(morris, ishigami);
    // A Morris trajectory over three factors is four rows, so this is the second point of the
    // third trajectory. An infinite output counts as failed just as NaN does.
    morrisOutputs[4 * 2 + 1] = INFINITY;
    const IndexEstimates screening = morrisIndices(factors, morris, morrisOutputs, 10, 1);
    EXPECT_EQ(screening.blocksDropped, 1u);
    EXPECT_EQ(screening.blocksUsed, 4u);
}

TEST(EstimatorOracleTest, TheSameSeedGivesTheSameIntervals)
{
    const Factors factors = ungroupedFactors(3);
    const UnitDesign design = saltelliDesign(factors, 128, false);
    const std::vector<double> outputs = evaluate(design, ishigami);
    const IndexEstimates once = sobolIndices(factors, outputs, false, 100, 9);
    const IndexEstimates again = sobolIndices(factors, outputs, false, 100, 9);
    // Only the seed differs. The index values must not depend on it, because it steers the
    // intervals alone.
    const IndexEstimates other = sobolIndices(factors, outputs, false, 100, 10);
    for (std::size_t i = 0; i < once.indices.size(); ++i) {
        EXPECT_EQ(once.indices[i].low, again.indices[i].low);
        EXPECT_EQ(once.indices[i].value, other.indices[i].value);
    }
    // Shows that the seed is really used; without this the equalities above would also hold if it
    // were ignored.
    EXPECT_NE(once.indices[0].low, other.indices[0].low);
}

// A linear model of uniform factors with normal noise: y = x1 + 2 x2 + 0 x3 + 0.3 e. The
// partial correlation of x_j given the others is b_j sd_j / sqrt(b_j^2 var_j + 0.3^2); ranks
// move it by about 0.01 at this size.
struct LinearModel {
    UnitDesign design = latinHypercubeDesign(3, 4000, 11);
    std::vector<double> outputs;
    LinearModel()
    {
        // A fixed seed of its own, apart from the design's. The constructor body can read design
        // because the member's initialiser has already run.
        std::mt19937_64 random(5);
        std::normal_distribution<double> noise;
        for (std::size_t r = 0; r < design.rows(); ++r)
            outputs.push_back(design.row(r)[0] + 2 * design.row(r)[1] + 0.3 * noise(random));
    }
    // The variance of a uniform factor is 1/12 and 0.09 is the noise's 0.3 squared. A slope of 1
    // gives about 0.693, a slope of 2 about 0.887.
    static double partialCorrelation(double b) { return b / std::sqrt(12.0) / std::sqrt(b * b / 12.0 + 0.09); }
};

const std::vector<std::string> kThree{"x1", "x2", "x3"};

TEST(EstimatorOracleTest, PartialRankCorrelationsOfKnownModels)
{
    const LinearModel linear;
    const IndexEstimates estimates = partialRankCorrelations(linear.design, kThree, linear.outputs);
    ASSERT_EQ(estimates.indices.size(), 3u);
    const double expected[] = {LinearModel::partialCorrelation(1), LinearModel::partialCorrelation(2), 0.0};
    for (std::size_t j = 0; j < 3; ++j) {
        const SensitivityIndex& index = estimates.indices[j];
        SCOPED_TRACE(index.factor);
        EXPECT_EQ(index.index, "PRCC");
        EXPECT_NEAR(index.value, expected[j], 0.03);
        EXPECT_LT(index.low, index.value);
        EXPECT_GT(index.high, index.value);
        // The interval is symmetric on the Fisher z scale with standard error 1 / sqrt(n - 3 - 2),
        // the 2 being the other parameters held fixed. Going back to correlations scales the width
        // by about 1 - r^2; for r = 0 it is about 0.062.
        EXPECT_NEAR(index.high - index.low, 2 * 1.96 / std::sqrt(4000.0 - 5) * (1 - expected[j] * expected[j]), 0.01);
    }
    EXPECT_LT(estimates.indices[2].low, 0.0); // the factor the output ignores
    EXPECT_GT(estimates.indices[2].high, 0.0);

    // Ranks only: monotone changes of the output and of the parameters' values change nothing.
    std::vector<double> transformed;
    for (double y : linear.outputs)
        transformed.push_back(std::exp(y));
    UnitDesign values = linear.design;
    for (double& x : values.values)
        x = std::log(x);
    const IndexEstimates same = partialRankCorrelations(values, kThree, transformed);
    for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(same.indices[j].value, estimates.indices[j].value, 1e-12);

    // An output that is a monotone function of one parameter alone: PRCC 1 (or -1).
    const UnitDesign design = latinHypercubeDesign(3, 200, 3);
    const std::pair<TestFunction, double> monotone[] = {
        {[](std::span<const double> x) { return std::exp(3 * x[0]); }, 1.0},
        {[](std::span<const double> x) { return -std::pow(x[0], 3); }, -1.0},
    };
    for (const auto& [function, sign] : monotone) {
        // Copied out by value, since the estimates it comes from are a temporary that ends with
        // this statement.
        const SensitivityIndex first = partialRankCorrelations(design, kThree, evaluate(design, function)).indices[0];
        EXPECT_NEAR(first.value, sign, 1e-9);
    }
}

TEST(EstimatorOracleTest, PartialRankCorrelationsLeaveOutFailedMembersAndSayWhenUndefined)
{
    const UnitDesign design = latinHypercubeDesign(2, 50, 9);
    std::vector<double> outputs = evaluate(design, [](std::span<const double> x) { return x[0] - x[1] * x[1]; });
    UnitDesign kept{2, {}};
    std::vector<double> keptOutputs;
    for (std::size_t r = 0; r < design.rows(); ++r) {
        // Rows 3, 10, 17, 24, 31, 38 and 45 fail: 7 of the 50, leaving 43.
        if (r % 7 == 3) {
            outputs[r] = NAN;
            continue;
        }
        // The values lie row after row, so appending whole rows builds a design without the failed
        // members.
        kept.values.insert(kept.values.end(), design.row(r).begin(), design.row(r).end());
        keptOutputs.push_back(outputs[r]);
    }
    // The two results must agree exactly, which requires ranks taken among the surviving members
    // only; ranks that still counted the failed rows would have gaps.
    const IndexEstimates withFailures = partialRankCorrelations(design, {"a", "b"}, outputs);
    const IndexEstimates without = partialRankCorrelations(kept, {"a", "b"}, keptOutputs);
    EXPECT_EQ(withFailures.blocksDropped, 7u);
    EXPECT_EQ(withFailures.blocksUsed, 43u);
    for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_EQ(withFailures.indices[j].value, without.indices[j].value);
        EXPECT_EQ(withFailures.indices[j].low, without.indices[j].low);
    }

    // All ranks are tied, so the output has no variation to correlate and the coefficient is
    // undefined.
    const std::vector<double> constant(50, 4.0);
    for (const SensitivityIndex& index : partialRankCorrelations(design, {"a", "b"}, constant).indices)
        EXPECT_TRUE(std::isnan(index.value));
    // Four members and two parameters: a coefficient, but too few for an interval.
    const UnitDesign four = latinHypercubeDesign(2, 4, 1);
    // With n members and k parameters the interval needs n - k - 2 above zero; here 4 - 2 - 2 = 0.
    const SensitivityIndex small = partialRankCorrelations(four, {"a", "b"}, evaluate(four, [](auto x) { return x[0]; })).indices[0];
    EXPECT_NEAR(small.value, 1.0, 1e-12);
    EXPECT_TRUE(std::isnan(small.low));

    // Tied values share the mean of the places they fill: the three 3s take places 3, 4 and 5 and
    // get rank 4 each.
    EXPECT_EQ(ranksOf(std::vector<double>{3, 1, 3, 2, 3}), (std::vector<double>{4, 1, 4, 2, 4}));
}

TEST(EstimatorOracleTest, AMeasuresSpreadAndWhetherItHardlyVaries)
{
    const MeasureSpread spread = measureSpread(std::vector<double>{5, NAN, 1, 4, 2, 3, INFINITY});
    // NaN and infinity are left out, which leaves 1 to 5 with mean 3. The squared deviations sum
    // to 10, and dividing by 5 - 1 gives the variance 2.5.
    EXPECT_EQ(spread.members, 5u);
    EXPECT_EQ(spread.mean, 3.0);
    EXPECT_DOUBLE_EQ(spread.deviation, std::sqrt(2.5));
    EXPECT_DOUBLE_EQ(spread.meanHigh - spread.mean, 1.959963984540054 * std::sqrt(2.5 / 5));
    // The quantile p lies at position p * (5 - 1) of the sorted values: 0.025 gives 0.1, a tenth
    // of the way from 1 to 2.
    const double quantiles[] = {1.1, 2, 3, 4, 4.9}; // type 7 at 2.5, 25, 50, 75, 97.5 %
    for (std::size_t q = 0; q < 5; ++q)
        EXPECT_DOUBLE_EQ(spread.quantiles[q], quantiles[q]);
    EXPECT_FALSE(spread.hardlyVaries());

    struct Case {
        std::vector<double> values;
        bool hardlyVaries;
    };
    // The limit for hardly varying is relative to the mean and lies between changes of 3e-8 and
    // 1e-5. Two zeros and a mean of 0 with a real spread need an answer too, although there is
    // nothing to divide by.
    const Case cases[] = {
        {{1e3, 1e3 * (1 + 3e-8), 1e3 * (1 - 3e-8)}, true}, // integrator noise
        {{7, 7, 7}, true},
        {{0, 0}, true},
        {{1, 1 + 1e-5}, false},
        {{-1, 1}, false}, // a mean of 0 with a spread
        {{5}, false},     // one member says nothing of a spread
    };
    for (const Case& c : cases)
        EXPECT_EQ(measureSpread(c.values).hardlyVaries(), c.hardlyVaries) << c.values.front();
}

} // namespace
} // namespace kestrin
