// SPDX-License-Identifier: GPL-3.0-or-later
// What the ensemble window reads and computes on opening an ensemble of 10,000 members with
// 10 measures and 3 series of 730 days (a Sobol' design of 12 parameters): the members' heads
// (the table, the progress, the indices' inputs), the indices of every measure, one series of
// every member, and its quantile bands; and analyse's part before its NetCDF file.
#include "bench/BenchEnsemble.h"
#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/EnsembleMembers.h"
#include "ensemble/SeriesBands.h"

#include <benchmark/benchmark.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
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

// Every record's head read and checked, as status and a window opening read them.
void BM_ReadHeads(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const EnsembleFolder folder = ensemble().freshFolder();
        state.ResumeTiming();
        EnsembleMembers members(folder);
        members.refresh();
        benchmark::DoNotOptimize(members.progress().done);
    }
    std::size_t bytes = 0;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ensemble().folder().path()) / "results")) {
        bytes += entry.file_size();
        ++files;
    }
    state.counters["members"] = static_cast<double>(ensemble().folder().memberCount());
    state.counters["files"] = static_cast<double>(files);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ReadHeads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshWithNothingNew(benchmark::State& state)
{
    const EnsembleFolder& folder = ensemble().folder();
    EnsembleMembers members(folder);
    members.refresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(members.refresh());
}
BENCHMARK(BM_RefreshWithNothingNew)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IndicesOfEveryMeasure(benchmark::State& state)
{
    const EnsembleFolder& folder = ensemble().folder();
    EnsembleMembers members(folder);
    members.refresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(ensembleIndices(folder, members.heads()));
}
BENCHMARK(BM_IndicesOfEveryMeasure)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadOneSeries(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const EnsembleFolder folder = ensemble().freshFolder();
        state.ResumeTiming();
        SeriesValues series(folder, 1); // each member's series checked as it is first read
        for (std::size_t m = 1; m <= folder.memberCount(); ++m)
            series.add(m);
        benchmark::DoNotOptimize(series.memberCount());
    }
}
BENCHMARK(BM_ReadOneSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bands(benchmark::State& state)
{
    const EnsembleFolder& folder = ensemble().folder();
    SeriesValues series(folder, 1);
    for (std::size_t m = 1; m <= folder.memberCount(); ++m)
        series.add(m);
    for (auto _ : state)
        benchmark::DoNotOptimize(series.bands());
}
BENCHMARK(BM_Bands)->Unit(benchmark::kMillisecond)->UseRealTime();

// analyse without its NetCDF file: the heads with every series checked, the indices with their
// bootstrap intervals, and the tables written.
void BM_AnalyseHeadsAndIndices(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const EnsembleFolder folder = ensemble().freshFolder();
        state.ResumeTiming();
        benchmark::DoNotOptimize(analyseEnsemble(folder));
    }
}
BENCHMARK(BM_AnalyseHeadsAndIndices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace kestrin
