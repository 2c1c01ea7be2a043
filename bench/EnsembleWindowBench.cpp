// What the ensemble window reads and computes on opening an ensemble of 10,000 members with
// 10 measures and 3 series of 730 days (a Sobol' design of 12 parameters): the members' heads
// (the table, the progress, the indices' inputs), the indices of every measure, one series of
// every member, and its quantile bands.
#include "bench/BenchEnsemble.h"
#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/EnsembleMembers.h"
#include "ensemble/SeriesBands.h"

#include <benchmark/benchmark.h>

namespace kestrin {
namespace {

using bench::ensemble;

void BM_OpenFolder(benchmark::State& state)
{
    const std::string path = ensemble().folder().path();
    for (auto _ : state) {
        EnsembleFolder folder(path);
        folder.load();
        benchmark::DoNotOptimize(folder.memberCount());
    }
}
BENCHMARK(BM_OpenFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadHeads(benchmark::State& state)
{
    const EnsembleFolder& folder = ensemble().folder();
    for (auto _ : state) {
        EnsembleMembers members(folder.path(), folder.memberCount());
        members.refresh();
        benchmark::DoNotOptimize(members.progress().done);
    }
}
BENCHMARK(BM_ReadHeads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshWithNothingNew(benchmark::State& state)
{
    const EnsembleFolder& folder = ensemble().folder();
    EnsembleMembers members(folder.path(), folder.memberCount());
    members.refresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(members.refresh());
}
BENCHMARK(BM_RefreshWithNothingNew)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IndicesOfEveryMeasure(benchmark::State& state)
{
    const EnsembleFolder& folder = ensemble().folder();
    EnsembleMembers members(folder.path(), folder.memberCount());
    members.refresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(ensembleIndices(folder, members.heads()));
}
BENCHMARK(BM_IndicesOfEveryMeasure)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadOneSeries(benchmark::State& state)
{
    const EnsembleFolder& folder = ensemble().folder();
    for (auto _ : state) {
        SeriesValues series(folder.path(), 1);
        for (std::size_t m = 1; m <= folder.memberCount(); ++m)
            series.add(m);
        benchmark::DoNotOptimize(series.memberCount());
    }
}
BENCHMARK(BM_ReadOneSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bands(benchmark::State& state)
{
    const EnsembleFolder& folder = ensemble().folder();
    SeriesValues series(folder.path(), 1);
    for (std::size_t m = 1; m <= folder.memberCount(); ++m)
        series.add(m);
    for (auto _ : state)
        benchmark::DoNotOptimize(series.bands());
}
BENCHMARK(BM_Bands)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kestrin
