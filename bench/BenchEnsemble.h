// SPDX-License-Identifier: GPL-3.0-or-later
// An ensemble of 10,000 members (or 14 per base sample) with 10 measures and 3 series of 730 days
// (a Sobol' design of 12 parameters), written once for the ensemble's benchmarks and removed at
// the end; its records go to 8 files, as 8 workers would leave them. OSTREL_BENCH_BASE_SAMPLES
// sets the default size (7143 for 100,002 members); with OSTREL_BENCH_FOLDER the ensemble is
// written there and kept, for timing ostrel-ensemble status and analyse on it.
#pragma once

#include "engine/ModelStartUp.h"
#include "ensemble/EnsembleFolder.h"
#include "ensemble/MemberResult.h"
#include "ensemble/RangesFile.h"
#include "ensemble/ResultAppender.h"
#include "files/AtomicFile.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace kestrin::bench {

namespace fs = std::filesystem;

inline constexpr std::size_t kDays = 730;
inline constexpr std::size_t kMeasures = 10;
inline constexpr std::size_t kSeries = 3;
inline constexpr std::size_t kWorkers = 8;

// The ensemble's folder, written once for all the benchmarks and removed at the end.
class BenchEnsemble {
public:
    static std::size_t defaultBaseSamples()
    {
        const char* baseSamples = std::getenv("OSTREL_BENCH_BASE_SAMPLES");
        return baseSamples ? std::strtoul(baseSamples, nullptr, 10) : 714; // 714 * (12 + 2) = 9,996 members
    }

    explicit BenchEnsemble(std::size_t baseSamples = defaultBaseSamples())
        : mKept(std::getenv("OSTREL_BENCH_FOLDER") != nullptr),
          mPath(mKept ? fs::path(std::getenv("OSTREL_BENCH_FOLDER"))
                      : fs::temp_directory_path()
                            / ("ensemble-bench-" + std::to_string(baseSamples) + "-" + std::to_string(::getpid())))
    {
        startModel();
        fs::create_directories(mPath / "results");
        EnsembleSetup setup;
        setup.baseSamples = baseSamples;
        for (std::size_t k = 0; k < kMeasures; ++k)
            setup.measures.push_back("NepT@" + std::to_string(365 + k));
        setup.series = {"Cf", "NepT", "LAI"};
        const std::string ranges = "aNf 0.96 1.44\nmF 32 48\nClmid 800 1200\nrm 0.12 0.18\nrg 0.2 0.3\n"
                                   "aH 2.4E-5 3.6E-5\ngf 32000 48000\ngSW 8000 12000\ngr 8000 12000\n"
                                   "UNH4max 0.64 0.96\nalambdaF 0.08 0.12\nQ10XI 1.6 2.4\n";
        const std::vector<ParameterRange> parsed = parseRanges(ranges, "ranges.txt");
        const UnitDesign unit = unitDesignOf(setup, factorsOf(parsed));
        const UnitDesign values = EnsembleFolder::valuesOf(unit, parsed);
        writeFileAtomically((mPath / "ranges.txt").string(), ranges);
        writeFileAtomically((mPath / "design.txt").string(), EnsembleFolder::formatDesign(values, parsed));
        writeFileAtomically((mPath / "ensemble.txt").string(), formatSetup(setup));
        mFolder.emplace(mPath.string());
        mFolder->load();
        std::vector<std::unique_ptr<ResultAppender>> workers;
        for (std::size_t w = 0; w < kWorkers; ++w)
            workers.push_back(std::make_unique<ResultAppender>(*mFolder));
        for (std::size_t m = 1; m <= values.rows(); ++m) {
            const auto x = unit.row(m - 1);
            MemberResult result;
            result.stopTime = kDays + 1;
            for (std::size_t k = 0; k < kMeasures; ++k)
                result.measures.push_back(x[k] * (1 + 0.1 * double(k)) + x[(k + 1) % x.size()] * x[2]);
            for (std::size_t d = 1; d <= kDays; ++d)
                result.times.push_back(double(d));
            for (std::size_t s = 0; s < kSeries; ++s) {
                result.series.emplace_back();
                for (std::size_t d = 1; d <= kDays; ++d)
                    result.series.back().push_back(std::sin(double(d) / 58.1) * x[s] + x[s + 3] * double(d) / 730.0);
            }
            workers[m % kWorkers]->append(m, result);
        }
    }
    ~BenchEnsemble()
    {
        if (!mKept)
            fs::remove_all(mPath);
    }

    const EnsembleFolder& folder() const { return *mFolder; }
    // The folder read afresh, its results not yet read, as a window or a command opens it.
    EnsembleFolder freshFolder() const
    {
        EnsembleFolder folder(mPath.string());
        folder.load();
        return folder;
    }

private:
    bool mKept;
    fs::path mPath;
    std::optional<EnsembleFolder> mFolder;
};

inline const BenchEnsemble& ensemble()
{
    // Built on the first call and destroyed at normal program exit, which removes the folder.
    // Calling this before a timed loop keeps the building out of the measurement.
    static const BenchEnsemble made;
    return made;
}

} // namespace kestrin::bench
