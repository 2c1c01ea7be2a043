// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's objective generation by generation: each generation's spread over the evaluations that
// ran to their end, and the best so far, lowest for an optimiser and highest for a sampler.
#include "ensemble/FitObjectiveTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrin {
namespace {

TEST(FitObjectiveTraceTest, EachGenerationsSpreadAndTheBestSoFarLeaveFailedEvaluationsOut)
{
    const double failed = std::nan("");
    const std::vector<std::vector<double>> generations = {{4, failed, 9}, {failed, failed}, {6, 2.5}, {7, 3}};
    struct Case {
        bool higherIsBetter;
        std::vector<double> best; // after each generation
    };
    for (const Case& c : {Case{false, {4, 4, 2.5, 2.5}}, Case{true, {9, 9, 9, 9}}}) {
        FitObjectiveTrace trace(c.higherIsBetter);
        for (std::size_t g = 0; g < generations.size(); ++g)
            trace.add(g + 1, generations[g]);
        ASSERT_EQ(trace.generations().size(), generations.size());
        const std::vector<std::size_t> evaluations = {3, 5, 7, 9};
        for (std::size_t g = 0; g < generations.size(); ++g) {
            const GenerationObjective& told = trace.generations()[g];
            EXPECT_EQ(told.generation, g + 1);
            EXPECT_EQ(told.evaluations, evaluations[g]) << "failed evaluations count as evaluations";
            EXPECT_EQ(told.best, c.best[g]) << g;
        }
        EXPECT_EQ(trace.generations()[0].lowest, 4);
        EXPECT_EQ(trace.generations()[0].highest, 9);
        EXPECT_TRUE(std::isnan(trace.generations()[1].lowest) && std::isnan(trace.generations()[1].highest));
        EXPECT_EQ(trace.generations()[3].lowest, 3);
    }
}

TEST(FitObjectiveTraceTest, BeforeAnyEvaluationEndedThereIsNoBest)
{
    FitObjectiveTrace trace(false);
    trace.add(1, std::vector<double>{std::nan("")});
    EXPECT_TRUE(std::isnan(trace.generations()[0].best));
    trace.add(2, std::vector<double>{5});
    EXPECT_EQ(trace.generations()[1].best, 5);
}

} // namespace
} // namespace kestrin
