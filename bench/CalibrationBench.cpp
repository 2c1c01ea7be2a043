// Cost of one pass of the example calibration, and of its two main parts measured alone: the
// treatments' yearly runs and reading each run's output back through the table's cells.
#include "calibrator/CalibrationRun.h"
#include "calibrator/CalibrationSet.h"
#include "engine/RunController.h"
#include "files/OutputCells.h"
#include "files/ParamFile.h"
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

void BM_CalibrationPass(benchmark::State& state)
{
    DefineModel();
    CalibrationSet set;
    loadCalibrationSet(example().path("calibration.cst"), set);
    const CalibrationFiles files{example().path("calibration.bch"), example().path("measured.dat"),
                                 example().path("calibration.cal")};
    for (auto _ : state) {
        SilentRunFeedback feedback;
        CalibrationObserver observer;
        CalibrationRun().run(files, CalibrationOptions{}, set, feedback, observer);
    }
}
BENCHMARK(BM_CalibrationPass)->Unit(benchmark::kMillisecond);

// The six yearly runs of a pass (three years of two treatments), with daily output.
void BM_TreatmentRuns(benchmark::State& state)
{
    DefineModel();
    double residual = 0;
    for (auto _ : state) {
        for (const char* drivers : {"../forest.drr", "doubled-n.drr"}) {
            ReadParamFile(example().path("start.par"), ModelDef.numparam, ParamArray, residual, StateArray,
                          ModelDef.numstate);
            CurrentOptions = DefaultOptions;
            CurrentOptions.ResetStates = true;
            CurrentOptions.ResetStateTime = 365;
            DriverFileName = example().path(drivers);
            OutputFileName = example().path("runs.out");
            for (const double start : {1.0, 366.0, 731.0}) {
                StartTime = start;
                StopTime = start == 1.0 ? 365.0 : start + 364.0;
                SilentRunFeedback feedback;
                RunController().run(feedback);
            }
        }
    }
}
BENCHMARK(BM_TreatmentRuns)->Unit(benchmark::kMillisecond);

// Loading a year of daily output into the table's cells, six times, as a pass reads them back.
void BM_ReadingOutputsBack(benchmark::State& state)
{
    DefineModel();
    const std::string output = example().path("runs.out");
    if (!fs::exists(output)) {
        double residual = 0;
        ReadParamFile(example().path("start.par"), ModelDef.numparam, ParamArray, residual, StateArray,
                      ModelDef.numstate);
        CurrentOptions = DefaultOptions;
        DriverFileName = example().path("../forest.drr");
        OutputFileName = output;
        StartTime = 366;
        StopTime = 730;
        SilentRunFeedback feedback;
        RunController().run(feedback);
    }
    OutputCells cells;
    for (auto _ : state) {
        for (int segment = 0; segment < 6; ++segment) {
            cells.load(output);
            benchmark::DoNotOptimize(cells.shownValue(200, 20));
        }
    }
}
BENCHMARK(BM_ReadingOutputsBack)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrin
