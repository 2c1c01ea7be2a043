// SPDX-License-Identifier: GPL-3.0-or-later
// The optimiser's and the sampler's own cost per batch, beside one two-year run of the example
// site that each evaluation of a fit costs: their share of a fit's time must be negligible; and a
// fit's evaluation of the example calibration beside the same runs done bare. Also
// the cost of the objective over a year of daily measurements, and of writing and reading the
// sampler's state after 2,000 generations, which a resumable run does after every generation.
#include "calibrator/MeasuredTreatments.h"
#include "engine/ModelStartUp.h"
#include "engine/RunController.h"
#include "files/ParamFile.h"
#include "fitting/DreamZs.h"
#include "fitting/SceUa.h"
#include "fitting/WeightedSumOfSquares.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"
#include "tests/support/ForestSite.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace kestrin {
namespace {

double bowl(std::span<const double> x)
{
    double sum = 0.0;
    for (const double v : x)
        sum += (v - 0.3) * (v - 0.3);
    return sum;
}

void BM_TwoYearRun(benchmark::State& state)
{
    const std::string output =
        (std::filesystem::temp_directory_path() / ("bench-" + std::to_string(::getpid()) + "-fit.out")).string();
    for (auto _ : state) {
        state.PauseTiming();
        testing::prepareExampleCentury(output);
        StopTime = 730;
        CurrentOptions.OutputEndOfRunOnly = true;
        state.ResumeTiming();
        SilentRunFeedback feedback;
        RunController controller;
        benchmark::DoNotOptimize(controller.run(feedback));
    }
    std::filesystem::remove(output);
}
BENCHMARK(BM_TwoYearRun)->Unit(benchmark::kMillisecond);

// The example calibration's two treatments of three years as a fit evaluates them (every
// measured day taken from the runs, no output file), against the same two runs bare, writing only
// their end-of-run line: the fit's evaluations must keep the bare runs' pace.
statearray loadExampleCalibration()
{
    startModel();
    double residual = 0.0;
    ReadParamFile(testing::sourcePath("examples/calibration/start.par"), ModelDef.numparam, ParamArray, residual,
                  StateArray, ModelDef.numstate);
    return StateArray;
}

void BM_FitEvaluation(benchmark::State& state)
{
    const statearray startStates = loadExampleCalibration();
    MeasuredTreatments treatments(testing::sourcePath("examples/calibration/calibration.bch"),
                                  testing::sourcePath("examples/calibration/measured.dat"), startStates);
    for (auto _ : state)
        benchmark::DoNotOptimize(treatments.simulate());
}
BENCHMARK(BM_FitEvaluation)->Unit(benchmark::kMillisecond);

void BM_BareTreatmentRuns(benchmark::State& state)
{
    const statearray startStates = loadExampleCalibration();
    const std::string output =
        (std::filesystem::temp_directory_path() / ("bench-" + std::to_string(::getpid()) + "-bare.out")).string();
    const std::vector<std::string> drivers{testing::sourcePath("examples/forest.drr"),
                                           testing::sourcePath("examples/calibration/doubled-n.drr")};
    RunController controller;
    for (auto _ : state) {
        for (const std::string& driverFile : drivers) {
            state.PauseTiming();
            StateArray = startStates;
            for (int j = 1; j <= ModelDef.numstate; ++j)
                StateArray[j].holdconstant = false;
            DriverFileName = driverFile;
            OutputFileName = output;
            StartTime = 1;
            StopTime = 1095;
            CurrentOptions = DefaultOptions;
            CurrentOptions.ResetStates = true;
            CurrentOptions.ResetStateTime = 365;
            CurrentOptions.OutputEndOfRunOnly = true;
            state.ResumeTiming();
            SilentRunFeedback feedback;
            benchmark::DoNotOptimize(controller.run(feedback));
        }
    }
    std::filesystem::remove(output);
}
BENCHMARK(BM_BareTreatmentRuns)->Unit(benchmark::kMillisecond);

// One batch asked and told, with a function that costs next to nothing in its place.
void BM_SceUaBatch(benchmark::State& state)
{
    const auto d = static_cast<std::size_t>(state.range(0));
    SceUaSettings settings;
    settings.maxEvaluations = 1u << 30;
    settings.improvementLoops = 1u << 30;
    SceUa sce(std::vector<double>(d, 0.0), std::vector<double>(d, 1.0), settings);
    std::vector<double> values;
    std::size_t evaluations = 0;
    for (auto _ : state) {
        values.clear();
        for (const auto& x : sce.pending())
            values.push_back(bowl(x));
        evaluations += values.size();
        sce.tell(values);
    }
    state.counters["points per batch"] = benchmark::Counter(static_cast<double>(evaluations) /
                                                            static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SceUaBatch)->Arg(2)->Arg(10)->ArgName("factors")->Unit(benchmark::kMicrosecond);

DreamZs warmDream(std::size_t d, std::size_t chains, std::size_t generations)
{
    DreamZsSettings settings;
    settings.chains = chains;
    settings.generations = generations;
    DreamZs dream(std::vector<FactorPrior>(d, FactorPrior{"x", PriorShape::Uniform, 0.0, 1.0}), settings);
    std::vector<double> values;
    for (std::size_t g = 0; g < 200 && !dream.pending().empty(); ++g) {
        values.clear();
        for (const auto& x : dream.pending())
            values.push_back(-bowl(x) / 0.02);
        dream.tell(values);
    }
    return dream;
}

// One generation proposed and decided.
void BM_DreamZsGeneration(benchmark::State& state)
{
    const auto d = static_cast<std::size_t>(state.range(0));
    const auto chains = static_cast<std::size_t>(state.range(1));
    DreamZs dream = warmDream(d, chains, 1u << 30);
    std::vector<double> values;
    for (auto _ : state) {
        values.clear();
        for (const auto& x : dream.pending())
            values.push_back(-bowl(x) / 0.02);
        dream.tell(values);
    }
}
BENCHMARK(BM_DreamZsGeneration)->Args({2, 3})->Args({10, 8})->ArgNames({"factors", "chains"})->Unit(benchmark::kMicrosecond);

// The state after 2,000 generations of 4 chains over 4 factors, written and read back.
void BM_DreamZsState(benchmark::State& state)
{
    DreamZs dream = warmDream(4, 4, 1u << 30);
    std::vector<double> values;
    while (dream.generation() < 2000) {
        values.clear();
        for (const auto& x : dream.pending())
            values.push_back(-bowl(x) / 0.02);
        dream.tell(values);
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = dream.state();
        bytes = text.size();
        benchmark::DoNotOptimize(DreamZs::fromState(text));
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DreamZsState)->Unit(benchmark::kMillisecond);

// Two treatments measuring two states daily for a year.
void BM_Objective(benchmark::State& state)
{
    std::vector<MeasuredSeries> series;
    SimulatedSeries simulated;
    for (const char* treatment : {"1", "2"})
        for (const char* name : {"Cf", "Cr"}) {
            MeasuredSeries s{treatment, name, {}, {}};
            for (int day = 1; day <= 365; ++day) {
                s.days.push_back(day);
                s.values.push_back(100.0 + day % 17);
            }
            simulated.emplace_back(s.values.size(), 104.0);
            series.push_back(std::move(s));
        }
    const WeightedSumOfSquares objective(series, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(objective.value(simulated));
}
BENCHMARK(BM_Objective)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrin
