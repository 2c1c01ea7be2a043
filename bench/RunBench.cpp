// Cost of a century of the example site, with and without daily output, and of writing and
// reading its output file. Prints the integrator's statistics beside the times.
#include "engine/RunController.h"
#include "files/OutputFile.h"
#include "files/OutputTable.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/catalogue.h"
#include "tests/support/ForestSite.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

const fs::path kOutput = fs::temp_directory_path() / ("bench-" + std::to_string(::getpid()) + ".out");

void prepareCentury(bool dailyOutput)
{
    testing::prepareExampleCentury(kOutput.string());
    CurrentOptions.OutputEndOfRunOnly = !dailyOutput;
}

void BM_Century(benchmark::State& state)
{
    const bool dailyOutput = state.range(0) != 0;
    RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        prepareCentury(dailyOutput);
        state.ResumeTiming();
        SilentRunFeedback feedback;
        RunController controller;
        summary = controller.run(feedback);
    }
    state.counters["lines"] = summary.outputLines;
    state.counters["steps"] = static_cast<double>(summary.integrator.steps);
    state.counters["evaluations"] = static_cast<double>(summary.integrator.derivativeEvaluations);
    state.counters["rejected"] = static_cast<double>(summary.integrator.rejectedTrials);
    fs::remove(kOutput);
}
BENCHMARK(BM_Century)->Arg(1)->Arg(0)->ArgNames({"dailyOutput"})->Unit(benchmark::kMillisecond)->Iterations(3);

// Writing 36,501 daily lines of 227 columns, as a century run does.
void BM_WriteOutputFile(benchmark::State& state)
{
    testing::loadForestSite();
    CurrentOptions.AppendOutput = false;
    for (auto _ : state) {
        OpenOutputFile(kOutput.string(), ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, true);
        for (int day = 0; day <= 36500; ++day)
            WriteOutputLine(ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, day);
        CloseOutputFile();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(kOutput)));
}
BENCHMARK(BM_WriteOutputFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadOutputTable(benchmark::State& state)
{
    for (auto _ : state) {
        const OutputTable table = readOutputTable(kOutput.string(), outputColumnCount());
        benchmark::DoNotOptimize(table.values.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(kOutput)));
    fs::remove(kOutput);
}
BENCHMARK(BM_ReadOutputTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace kestrin
