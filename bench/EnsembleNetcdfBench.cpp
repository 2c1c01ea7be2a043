// SPDX-License-Identifier: GPL-3.0-or-later
// analyse's ensemble.nc for 100,000 members with 3 series of 730 days: every member's series
// read from its result, written in blocks of members, and the quantiles at every time.
#include "bench/BenchEnsemble.h"
#include "ensemble/EnsembleNetcdf.h"

#include <benchmark/benchmark.h>

namespace kestrin {
namespace {

void BM_WriteEnsembleNetcdf(benchmark::State& state)
{
    static const bench::BenchEnsemble ensemble(static_cast<std::size_t>(state.range(0)));
    const std::string file = ensemble.folder().file("ensemble.nc");
    for (auto _ : state)
        writeEnsembleNetcdf(ensemble.folder(), file);
    state.counters["members"] = static_cast<double>(ensemble.folder().memberCount());
    state.counters["bytes"] = static_cast<double>(bench::fs::file_size(file));
}
BENCHMARK(BM_WriteEnsembleNetcdf)->Arg(7143)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1); // 100,002 members

} // namespace
} // namespace kestrin
