// SPDX-License-Identifier: GPL-3.0-or-later
// What an ensemble adds to its runs: two-year members of the example site, bare (the run alone,
// its lines going nowhere) and as ostrel-ensemble runs them (the parameter file read, the varied
// values set, two measures and three series taken, the result stored whole), and the members a
// second of one and two worker processes.
#include "engine/RunController.h"
#include "ensemble/EnsembleWorkers.h"
#include "ensemble/Measure.h"
#include "ensemble/MemberRunner.h"
#include "ensemble/RangesFile.h"
#include "ensemble/ResultRecord.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "tests/support/ForestSite.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

class IgnoredLines final : public OutputLineObserver {
public:
    void outputLine(double) override {}
};

class UncountedMembers final : public WorkerObserver {
public:
    void memberFinished(bool) override {}
};

const std::vector<double> kMemberValues{1.2, 0.15};

// The example century's options, cut to two years.
void prepareTwoYears()
{
    testing::prepareExampleCentury("unused.out");
    StopTime = 730;
}

std::unique_ptr<MemberRunner> makeRunner()
{
    prepareTwoYears();
    return std::make_unique<MemberRunner>(testing::sourcePath("examples/forest.par"),
                                          parseRanges("aNf 0.96 1.44\nrm 0.12 0.18\n", "bench"),
                                          std::vector<Measure>{parseMeasure("NepT@730"), parseMeasure("Cf:mean@366-730")},
                                          std::vector<std::string>{"Cf", "NepT", "LAI"});
}

struct ScratchFolder {
    ScratchFolder() : path(fs::temp_directory_path() / ("ensemble-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(path / "results");
    }
    ~ScratchFolder() { fs::remove_all(path); }
    // The member's record appended to this process's file, as a worker stores it.
    void append(std::size_t member, const MemberResult& result) const
    {
        const std::string record = formatResultRecord(member, "0123456789abcdef", kMemberValues, result);
        std::ofstream(path / "results" / ("bench-" + std::to_string(::getpid()) + ".rec"), std::ios::app) << record;
    }
    fs::path path;
};

void BM_BareTwoYearRun(benchmark::State& state)
{
    IgnoredLines lines;
    for (auto _ : state) {
        state.PauseTiming();
        prepareTwoYears();
        state.ResumeTiming();
        RunController controller;
        controller.sendOutputTo(&lines);
        SilentRunFeedback feedback;
        controller.run(feedback);
    }
}
BENCHMARK(BM_BareTwoYearRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnsembleMember(benchmark::State& state)
{
    const auto runner = makeRunner();
    const ScratchFolder folder;
    std::size_t member = 0;
    for (auto _ : state)
        folder.append(++member, runner->run(kMemberValues));
}
BENCHMARK(BM_EnsembleMember)->Unit(benchmark::kMillisecond)->UseRealTime();

// Members a second on state.range(0) workers, 8 members each.
void BM_Workers(benchmark::State& state)
{
    const auto runner = makeRunner();
    const ScratchFolder folder;
    const int jobs = static_cast<int>(state.range(0));
    std::vector<std::size_t> members;
    for (std::size_t m = 1; m <= static_cast<std::size_t>(8 * jobs); ++m)
        members.push_back(m);
    UncountedMembers observer;
    for (auto _ : state)
        runOnWorkers(members, jobs, [&](std::size_t m) {
            folder.append(m, runner->run(kMemberValues));
            return true;
        }, observer);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * members.size()));
}
BENCHMARK(BM_Workers)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kestrin
