// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one evaluation of the model's equations, as the run and the integrator call it, and
// of the derivatives in each version built for an instruction set this processor runs.
#include "model/InstructionSet.h"
#include "model/equations.h"
#include "tests/support/ForestSite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace kestrin {
namespace {

void BM_ProcessEquations(benchmark::State& state)
{
    testing::loadForestSite();
    const statearray start = StateArray;
    for (auto _ : state) {
        ProcessEquations(DriverArray, ParamArray, StateArray, 0, 0, ProcessArray, false);
        benchmark::DoNotOptimize(ProcessArray[198].value);
    }
    StateArray = start;
}
BENCHMARK(BM_ProcessEquations);

void BM_Derivs(benchmark::State& state)
{
    testing::loadForestSite();
    StateVector y{}, dydt{};
    for (int i = 1; i <= ModelDef.numstate; ++i)
        y[i] = StateArray[i].value;
    for (auto _ : state) {
        Derivs(DriverArray, ParamArray, y, 0, 0, dydt);
        benchmark::DoNotOptimize(dydt[1]);
    }
}
BENCHMARK(BM_Derivs);

void BM_DerivsWithInstructionSet(benchmark::State& state)
{
    const auto set = static_cast<InstructionSet>(state.range(0));
    const auto runnable = runnableInstructionSets();
    if (std::find(runnable.begin(), runnable.end(), set) == runnable.end()) {
        state.SkipWithError("not run by this processor");
        return;
    }
    state.SetLabel(std::string(instructionSetName(set)));
    useInstructionSet(set);
    BM_Derivs(state);
    useInstructionSet(runnable.back());
}
BENCHMARK(BM_DerivsWithInstructionSet)->DenseRange(0, 2);

} // namespace
} // namespace kestrin
