// Cost of one evaluation of the model's equations, as the run and the integrator call it.
#include "model/equations.h"
#include "tests/support/ForestSite.h"

#include <benchmark/benchmark.h>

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

} // namespace
} // namespace kestrin
