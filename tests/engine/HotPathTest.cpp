// SPDX-License-Identifier: GPL-3.0-or-later
// The integrator's step and the equations allocate nothing on the heap.
#include "engine/ModelSystem.h"
#include "engine/integrator.h"
#include "model/equations.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// Counts heap allocations around one integrator call, one ProcessEquations call and one Derivs
// call on the forest site. The driver lookup does nothing, so the drivers stay as loaded, and the
// set-up is finished before the first count.
void keepDrivers(drivearray&, double) {}

TEST(HotPath, AnIntegratorStepAndTheEquationsAllocateNothing)
{
    testing::loadForestSite();
    ModelSystem system(DriverArray, ParamArray, keepDrivers);
    StateVector y{};
    for (int i = 1; i <= ModelDef.numstate; ++i)
        y[i] = StateArray[i].value;
    double step = 1.0;
    int ok = 0;
    int shrunk = 0;
    IntegratorStatistics statistics;

    const std::size_t before = test::allocationCount();
    ODEIntegrator(system, y, ModelDef.numstate, step, 0.0, 1.0, 0.0, 1e-8, 1e-6, ok, shrunk, statistics);
    ProcessEquations(DriverArray, ParamArray, StateArray, 0.0, 0.0, ProcessArray, true);
    StateVector dydt{};
    Derivs(DriverArray, ParamArray, y, 0.0, 0.0, dydt);
    EXPECT_EQ(test::allocationCount(), before);
    // Guards against a test that passes because nothing ran: a step with a single trial already
    // costs eleven evaluations.
    EXPECT_GT(statistics.derivativeEvaluations, 10);
}

} // namespace
} // namespace kestrin
