// SPDX-License-Identifier: GPL-3.0-or-later
// A fit run as an ensemble's generations (workers forked once for the run, each evaluation stored
// as a record, the search's state stored after every generation; a sampler's chains each given
// its next run as soon as its last is told), in evaluations a second,
// beside the same runs bare: BM_FitPaceBesideBareRuns runs both side by side, and a fit's
// evaluations must keep at least 90 % of the bare runs' pace per core. A generation smaller than
// the workers leaves some idle whatever is done: `slots_filled` is the share of the workers'
// turns its generations can fill at all (each generation taking as many turns as its largest
// worker share), the ceiling of that pace. The sampler's own work per generation, at 2,000
// generations, is timed beside one evaluation (BM_BareEvaluations).
#include "engine/ModelStartUp.h"
#include "ensemble/EnsembleWorkers.h"
#include "ensemble/FitFolder.h"
#include "ensemble/FitGenerations.h"
#include "ensemble/FitProblem.h"
#include "ensemble/SearchStore.h"
#include "tests/support/ForestSite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <vector>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// A fit's folder of the example calibration's gf and gr: 100 evaluations by SCE-UA of
// `complexes`, or DREAM(ZS) of `chains` chains over `generations` with the errors fitted.
class ExampleFit {
public:
    explicit ExampleFit(std::size_t complexes, std::size_t chains = 0, std::size_t generations = 25)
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
        if (chains > 0) {
            request.setup.method = "dream";
            request.setup.chains = chains;
            request.setup.generations = generations;
        }
        createFitFolder(request);
        folder.load();
        problem = std::make_unique<FitProblem>(folder.batchFile(), folder.measuredFile(), std::vector<StateError>{},
                                               chains > 0);
    }
    ~ExampleFit() { fs::remove_all(mRoot); }

    const fs::path mRoot = fs::temp_directory_path() / ("bench-fit-" + std::to_string(::getpid()));
    FitFolder folder{(mRoot / "fit").string()};
    std::unique_ptr<FitProblem> problem;
};

// The share of `jobs` workers' turns that the generations told can fill: a generation of n
// members takes ceil(n / jobs) turns of every worker. A sampler's chains do not go by
// generations, each chain's next run given to a worker as soon as its last is done: 1.
double slotsFilled(const FitGenerations& generations, const std::vector<FitEvaluationRecord>& told, std::size_t jobs)
{
    if (generations.chainRuns())
        return 1.0;
    std::map<std::size_t, std::size_t> sizes;
    for (const FitEvaluationRecord& evaluation : told)
        ++sizes[evaluation.generation];
    std::size_t members = 0, turns = 0;
    for (const auto& [generation, size] : sizes) {
        members += size;
        turns += (size + jobs - 1) / jobs;
    }
    return turns ? static_cast<double>(members) / static_cast<double>(turns * jobs) : 0.0;
}

// The fit's folder as created: no evaluation, no search.
void startAfresh(const FitFolder& folder)
{
    fs::remove_all(fs::path(folder.path()) / "generations");
    fs::remove_all(fs::path(folder.path()) / "chains");
    fs::remove(folder.searchFile());
    fs::remove(folder.searchRowsFile());
}

// A fit's evaluations from an empty folder to its end on `jobs` workers.
void runFit(benchmark::State& state, ExampleFit& fit, int jobs)
{
    const FitFolder& folder = fit.folder;
    FitProblem& problem = *fit.problem;
    const std::vector<FactorPrior> factors = folder.factors(problem.errorFactorPriors());
    std::size_t evaluations = 0;
    double filled = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        startAfresh(folder);
        FitGenerations generations(folder, factors);
        state.ResumeTiming();
        generations.run(problem, jobs, {});
        state.PauseTiming();
        const std::vector<FitEvaluationRecord> told = generations.history(problem.measureCount());
        evaluations += told.size();
        filled = slotsFilled(generations, told, static_cast<std::size_t>(jobs));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(evaluations));
    state.counters["slots_filled"] = filled;
}

// The fit's evaluations on state.range(0) workers, by state.range(1) complexes (each generation
// as many evaluations).
void BM_FitEvaluations(benchmark::State& state)
{
    ExampleFit fit(static_cast<std::size_t>(state.range(1)));
    runFit(state, fit, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_FitEvaluations)
    ->Args({1, 4})
    ->Args({4, 4})
    ->Args({4, 16})
    ->ArgNames({"jobs", "complexes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// DREAM(ZS)'s evaluations on state.range(0) workers, by state.range(1) chains: a generation
// holds at most one proposal a chain, fewer where proposals fall outside the prior.
void BM_DreamEvaluations(benchmark::State& state)
{
    ExampleFit fit(0, static_cast<std::size_t>(state.range(1)));
    runFit(state, fit, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_DreamEvaluations)
    ->Args({1, 4})
    ->Args({4, 4})
    ->Args({4, 16})
    ->ArgNames({"jobs", "chains"})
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

// A DREAM(ZS) search of four factors and four chains, as the example's fit with its errors
// fitted, advanced through 2,000 generations on a Gaussian in place of the model.
class LongDream {
public:
    LongDream() : search(DreamZs(priors(), settings()))
    {
        while (search.sampler().generation() < 2000)
            tellGeneration();
    }
    static std::vector<FactorPrior> priors()
    {
        return {{"gf", PriorShape::Uniform, 20000, 80000}, {"gr", PriorShape::Uniform, 5000, 20000},
                {"sd:Cf", PriorShape::LogUniform, 2, 200}, {"sd:Cr", PriorShape::LogUniform, 10, 1000}};
    }
    static DreamZsSettings settings()
    {
        DreamZsSettings settings;
        settings.chains = 4;
        settings.generations = 1000000;
        return settings;
    }
    void tellGeneration()
    {
        values.clear();
        for (const std::vector<double>& x : search.pending())
            values.push_back(-0.5 * (std::pow((x[0] - 40000) / 2000, 2) + std::pow((x[1] - 10000) / 500, 2)
                                     + std::pow(std::log(x[2] / 20), 2) + std::pow(std::log(x[3] / 100), 2)));
        search.tell(values);
    }

    DreamSearch search;
    std::vector<double> values;
};

// The sampler's own work in one generation at 2,000 generations of four chains: taking the
// values told and proposing the next, then keeping its state as a fit keeps it. To be weighed
// against one evaluation (BM_BareEvaluations).
void BM_DreamSamplerGeneration(benchmark::State& state)
{
    LongDream dream;
    const fs::path root = fs::temp_directory_path() / ("bench-dream-" + std::to_string(::getpid()));
    fs::create_directories(root);
    SearchStore store((root / "search.txt").string(), (root / "search-rows.txt").string());
    std::size_t generation = 2001;
    store.write(generation, dream.search);
    for (auto _ : state) {
        dream.tellGeneration();
        store.write(++generation, dream.search);
    }
    state.counters["search_bytes"] = static_cast<double>(fs::file_size(root / "search.txt"));
    fs::remove_all(root);
}
BENCHMARK(BM_DreamSamplerGeneration)->Unit(benchmark::kMillisecond)->UseRealTime();

// The points a fit evaluated (SCE-UA of 4 complexes, or DREAM(ZS) of 4 chains when
// state.range(0) is 1), evaluated bare one after another in this process: the model's pace at
// those very points, which differs from point to point, and what the fit's pace per core is to
// be weighed against.
void BM_BareEvaluationsOfTheFitsPoints(benchmark::State& state)
{
    const bool dream = state.range(0) == 1;
    ExampleFit fit(4, dream ? 4 : 0);
    FitGenerations generations(fit.folder, fit.folder.factors(fit.problem->errorFactorPriors()));
    generations.run(*fit.problem, 4, {});
    const std::vector<FitEvaluationRecord> points = generations.history(fit.problem->measureCount());
    const std::vector<int> indices = fit.folder.paramIndices();
    for (auto _ : state)
        for (const FitEvaluationRecord& point : points)
            benchmark::DoNotOptimize(fit.problem->evaluate(indices, point.values));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_BareEvaluationsOfTheFitsPoints)->Arg(0)->Arg(1)->ArgName("dream")->Unit(benchmark::kMillisecond)->UseRealTime();

class UncountedEvaluations final : public WorkerObserver {
public:
    void memberFinished(bool) override {}
};

// Side by side, so that the machine's changing load falls on both alike: each iteration runs a
// fit from an empty folder on state.range(1) workers (SCE-UA of state.range(2) complexes, or
// DREAM(ZS) of as many chains over state.range(3) generations when state.range(0) is 1: long
// enough that the chains' ending one after another weighs little), then the very points it evaluated bare
// on as many workers forked once (no records, no generations, no search). `pace` is the fit's
// evaluations a second over the bare runs', the figure that is to reach 90 %; `slots_filled` is
// the ceiling its generations' sizes allow.
void BM_FitPaceBesideBareRuns(benchmark::State& state)
{
    const bool dream = state.range(0) == 1;
    const int jobs = static_cast<int>(state.range(1));
    const auto size = static_cast<std::size_t>(state.range(2));
    ExampleFit fit(dream ? 4 : size, dream ? size : 0, static_cast<std::size_t>(state.range(3)));
    const FitFolder& folder = fit.folder;
    FitProblem& problem = *fit.problem;
    const std::vector<FactorPrior> factors = folder.factors(problem.errorFactorPriors());
    const std::vector<int> indices = folder.paramIndices();
    UncountedEvaluations observer;
    using Clock = std::chrono::steady_clock;
    Clock::duration fitTime{}, bareTime{};
    double filled = 0.0;
    for (auto _ : state) {
        startAfresh(folder);
        FitGenerations generations(folder, factors);
        const auto fitStart = Clock::now();
        generations.run(problem, jobs, {});
        fitTime += Clock::now() - fitStart;
        const std::vector<FitEvaluationRecord> points = generations.history(problem.measureCount());
        std::vector<std::size_t> members(points.size());
        std::iota(members.begin(), members.end(), 1);
        const auto bareStart = Clock::now();
        runOnWorkers(members, jobs, [&](std::size_t member) {
            benchmark::DoNotOptimize(problem.evaluate(indices, points[member - 1].values));
            return true;
        }, observer);
        bareTime += Clock::now() - bareStart;
        filled = slotsFilled(generations, points, static_cast<std::size_t>(jobs));
    }
    state.counters["pace"] = std::chrono::duration<double>(bareTime).count() / std::chrono::duration<double>(fitTime).count();
    state.counters["slots_filled"] = filled;
}
BENCHMARK(BM_FitPaceBesideBareRuns)
    ->Args({0, 1, 4, 0})
    ->Args({0, 4, 4, 0})
    ->Args({0, 4, 16, 0})
    ->Args({1, 1, 4, 25})
    ->Args({1, 4, 4, 1000})
    ->Args({1, 4, 16, 250})
    ->ArgNames({"dream", "jobs", "size", "generations"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
