// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of a century of the example site, with and without daily output, and of writing and
// reading its output file, with the lines written on their own thread or in the run's thread.
// Prints the integrator's statistics beside the times. Times are wall-clock times, since the
// writer thread's work is what the run no longer waits for.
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

// A file name of this process, removed when the program ends, so every repetition of every
// case finds the file it needs or writes it.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& name)
        : mPath(fs::temp_directory_path() / ("bench-" + std::to_string(::getpid()) + "-" + name))
    {
    }
    ~ScratchFile() { fs::remove(mPath); }
    std::string path() const { return mPath.string(); }

private:
    fs::path mPath;
};

const ScratchFile kRunOutput("run.out");
const ScratchFile kWrittenOutput("written.out");

OutputWriting writingOf(std::int64_t writerThread)
{
    return writerThread != 0 ? OutputWriting::Background : OutputWriting::InCallersThread;
}

void BM_Century(benchmark::State& state)
{
    const bool dailyOutput = state.range(0) != 0;
    setOutputWriting(writingOf(state.range(1)));
    RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        testing::prepareExampleCentury(kRunOutput.path());
        CurrentOptions.OutputEndOfRunOnly = !dailyOutput;
        state.ResumeTiming();
        SilentRunFeedback feedback;
        RunController controller;
        summary = controller.run(feedback);
    }
    setOutputWriting(OutputWriting::Background);
    state.counters["lines"] = summary.outputLines;
    state.counters["steps"] = static_cast<double>(summary.integrator.steps);
    state.counters["evaluations"] = static_cast<double>(summary.integrator.derivativeEvaluations);
    state.counters["rejected"] = static_cast<double>(summary.integrator.rejectedTrials);
}
BENCHMARK(BM_Century)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->ArgNames({"dailyOutput", "writerThread"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// 36,501 daily lines of 227 columns, as a century run writes them.
void writeCenturyOfLines(const std::string& fileName)
{
    OpenOutputFile(fileName, ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, true);
    for (int day = 0; day <= 36500; ++day)
        WriteOutputLine(ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, day);
    CloseOutputFile();
}

void BM_WriteOutputFile(benchmark::State& state)
{
    testing::loadForestSite();
    CurrentOptions.AppendOutput = false;
    setOutputWriting(writingOf(state.range(0)));
    for (auto _ : state)
        writeCenturyOfLines(kWrittenOutput.path());
    setOutputWriting(OutputWriting::Background);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(kWrittenOutput.path())));
}
BENCHMARK(BM_WriteOutputFile)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("writerThread")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ReadOutputTable(benchmark::State& state)
{
    if (!fs::exists(kWrittenOutput.path())) {
        testing::loadForestSite();
        CurrentOptions.AppendOutput = false;
        writeCenturyOfLines(kWrittenOutput.path());
    }
    for (auto _ : state) {
        const OutputTable table = readOutputTable(kWrittenOutput.path(), outputColumnCount());
        benchmark::DoNotOptimize(table.values.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(kWrittenOutput.path())));
}
BENCHMARK(BM_ReadOutputTable)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace kestrin
