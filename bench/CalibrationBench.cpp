// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one pass of the example calibration, split between the treatments' runs, reading their
// outputs back through the table's cells, and the rest (preparation, updates, log).
#include "calibrator/CalibrationRun.h"
#include "calibrator/CalibrationSet.h"
#include "engine/ModelStartUp.h"
#include "tests/support/ForestSite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// A scratch copy of the examples folder, so that the calibration's outputs stay out of the
// source tree; the century's files are linked, not copied.
class ExampleCopy {
public:
    ExampleCopy() : mRoot(fs::temp_directory_path() / ("calibration-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(folder());
        for (const char* name : {"forest.par", "forest.drr"})
            fs::create_symlink(testing::sourcePath(std::string("examples/") + name), mRoot / name);
        for (const char* name : {"calibration.bch", "calibration.cst", "measured.dat", "start.par", "doubled-n.drr"})
            fs::copy_file(testing::sourcePath(std::string("examples/calibration/") + name), folder() / name);
    }
    ~ExampleCopy() { fs::remove_all(mRoot); }
    fs::path folder() const { return mRoot / "calibration"; }
    std::string path(const char* name) const { return (folder() / name).string(); }

private:
    fs::path mRoot;
};

const ExampleCopy& example()
{
    static const ExampleCopy copy;
    return copy;
}

// Splits the time of a pass as it goes: a treatment's run ends with its last step's yield, and
// its output has been read back when the comparison is reported.
class PassClock final : public RunFeedback, public CalibrationObserver {
public:
    using Clock = std::chrono::steady_clock;

    void progress(int) override {}
    void yield() override { mLastYield = Clock::now(); }
    bool cancelRequested() override { return false; }

    void runStarting(double, double) override { mMark = Clock::now(); }
    void segmentCompared(const SegmentComparison&) override
    {
        const Clock::time_point now = Clock::now();
        runs += mLastYield - mMark;
        readingBack += now - mLastYield;
        mMark = now;
    }
    void parametersUpdated(const ParameterUpdate&) override { mMark = Clock::now(); }

    Clock::duration runs{};
    Clock::duration readingBack{};

private:
    Clock::time_point mMark;
    Clock::time_point mLastYield;
};

double milliseconds(PassClock::Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// One pass: preparation, the six yearly runs of the two treatments, reading their outputs back
// through the table's cells, the updates and the log. The counters split the time per pass.
void BM_CalibrationPass(benchmark::State& state)
{
    startModel();
    CalibrationSet set;
    loadCalibrationSet(example().path("calibration.cst"), set);
    const CalibrationFiles files{example().path("calibration.bch"), example().path("measured.dat"),
                                 example().path("calibration.cal")};
    PassClock clock;
    PassClock::Clock::duration total{};
    for (auto _ : state) {
        const PassClock::Clock::time_point start = PassClock::Clock::now();
        CalibrationRun().run(files, CalibrationOptions{}, set, clock, clock);
        total += PassClock::Clock::now() - start;
    }
    const auto passes = static_cast<double>(state.iterations());
    state.counters["runs_ms"] = milliseconds(clock.runs) / passes;
    state.counters["reading_back_ms"] = milliseconds(clock.readingBack) / passes;
    state.counters["rest_ms"] = milliseconds(total - clock.runs - clock.readingBack) / passes;
}
BENCHMARK(BM_CalibrationPass)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrin
