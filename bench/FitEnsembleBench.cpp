// SPDX-License-Identifier: GPL-3.0-or-later
// A fit run as an ensemble's generations (a worker forked per generation, each evaluation stored
// as a record, the optimiser's state written after every generation), in evaluations a second,
// beside the same runs bare, in this process and on as many workers: a fit's evaluations must
// keep at least 90 % of the bare runs' pace per core.
#include "engine/ModelStartUp.h"
#include "ensemble/EnsembleWorkers.h"
#include "ensemble/FitFolder.h"
#include "ensemble/FitGenerations.h"
#include "ensemble/FitProblem.h"
#include "tests/support/ForestSite.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <vector>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// A fit's folder of the example calibration's gf and gr, 100 evaluations by `complexes`.
class ExampleFit {
public:
    explicit ExampleFit(std::size_t complexes)
    {
        startModel();
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        std::ofstream(mRoot / "ranges.txt") << "gf 20000 80000\ngr 5000 20000\n";
        FitRequest request;
        request.folder = (mRoot / "fit").string();
        request.batchFile = testing::sourcePath("examples/calibration/calibration.bch");
        request.measuredFile = testing::sourcePath("examples/calibration/measured.dat");
        request.rangesFile = (mRoot / "ranges.txt").string();
        request.setup.maxEvaluations = 100;
        request.setup.complexes = complexes;
        createFitFolder(request);
        folder.load();
        problem = std::make_unique<FitProblem>(folder.batchFile(), folder.measuredFile(), std::vector<StateError>{});
    }
    ~ExampleFit() { fs::remove_all(mRoot); }

    const fs::path mRoot = fs::temp_directory_path() / ("bench-fit-" + std::to_string(::getpid()));
    FitFolder folder{(mRoot / "fit").string()};
    std::unique_ptr<FitProblem> problem;
};

// The fit's evaluations on state.range(0) workers, by state.range(1) complexes (each generation
// as many evaluations).
void BM_FitEvaluations(benchmark::State& state)
{
    ExampleFit fit(static_cast<std::size_t>(state.range(1)));
    const FitFolder& folder = fit.folder;
    FitProblem& problem = *fit.problem;
    const int jobs = static_cast<int>(state.range(0));
    std::size_t evaluations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(fs::path(folder.path()) / "generations");
        fs::remove(folder.searchFile());
        FitGenerations generations(folder, folder.factors({}));
        state.ResumeTiming();
        generations.run(problem, jobs, {});
        evaluations += generations.search().evaluations();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(evaluations));
}
BENCHMARK(BM_FitEvaluations)
    ->Args({1, 4})
    ->Args({4, 4})
    ->Args({4, 16})
    ->ArgNames({"jobs", "complexes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same evaluations' runs bare, one after another in this process: no worker, no record.
void BM_BareEvaluations(benchmark::State& state)
{
    ExampleFit fit(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(fit.problem->treatments().simulate());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BareEvaluations)->Unit(benchmark::kMillisecond)->UseRealTime();

class UncountedEvaluations final : public WorkerObserver {
public:
    void memberFinished(bool) override {}
};

// 100 bare runs on state.range(0) workers forked once, each running its share in turn: the pace
// per core that as many cores busy at once allow, beside the fit's on as many workers.
void BM_BareEvaluationsOnWorkers(benchmark::State& state)
{
    ExampleFit fit(4);
    std::vector<std::size_t> runs(100);
    std::iota(runs.begin(), runs.end(), 1);
    UncountedEvaluations observer;
    fit.problem->treatments().simulate(); // as the fit's workers, forked after a first run
    for (auto _ : state)
        runOnWorkers(runs, static_cast<int>(state.range(0)), [&](std::size_t) {
            benchmark::DoNotOptimize(fit.problem->treatments().simulate());
            return true;
        }, observer);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * runs.size()));
}
BENCHMARK(BM_BareEvaluationsOnWorkers)->Arg(4)->ArgName("jobs")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kestrin
