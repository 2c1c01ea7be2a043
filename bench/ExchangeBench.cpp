// SPDX-License-Identifier: GPL-3.0-or-later
// Converting a century of half-hourly FLUXNET data (1.75 million lines) to a driver file: read,
// aggregated to days, checked and written.
#include "engine/ModelStartUp.h"
#include "exchange/DriverRecords.h"
#include "exchange/FluxnetReader.h"
#include "exchange/SiteConversion.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace kestrin;

// 100 years of 365 days from 1901 (no leap day), 48 steps each, in FLUXNET's layout.
const std::string& centuryOfHalfHours()
{
    // Built on the first call and kept, so later calls return the same text.
    static const std::string text = [] {
        std::string t = "TIMESTAMP_START,TIMESTAMP_END,TA_F,TA_F_QC,SW_IN_F,SW_IN_F_QC,LW_IN_F,VPD_F,PA_F,P_F,P_F_QC,"
                        "WS_F,CO2_F_MDS,CO2_F_MDS_QC,TS_F_MDS_1,TS_F_MDS_1_QC,NEE_VUT_REF\n";
        // 36,500 days of 48 steps make 1,752,000 lines; the longest comes to 94 characters, so 110
        // each spares any regrowth.
        t.reserve(1'752'000 * 110);
        long day = daysFromCivil({1901, 1, 1});
        char line[256];
        // `day` walks the calendar while `d` counts only the days written, so a 29 February moves
        // `day` on and leaves `d` alone.
        for (int d = 0; d < 100 * 365; ++day) {
            const CivilDate date = civilFromDays(day);
            if (date.month == 2 && date.day == 29)
                continue;
            ++d;
            for (int step = 0; step < 48; ++step) {
                const int end = (step + 1) * 30;
                // The last step, 23:30 to 24:00, ends at 00:00 of the next calendar day, which
                // after 28 February of a leap year is the 29th.
                const CivilDate endDate = end == 1440 ? civilFromDays(day + 1) : date;
                // Light falls in steps 13 to 35, from 06:30 to 18:00, and the day's rain in step
                // 30, from 15:00.
                std::snprintf(line, sizeof line,
                              "%04d%02d%02d%02d%02d,%04d%02d%02d%02d%02d,%.3f,0,%.2f,0,310.5,4.2,98.1,%.3f,0,2.1,"
                              "%.2f,0,%.3f,0,-2.5\n",
                              date.year, date.month, date.day, step / 2, 30 * (step % 2), endDate.year, endDate.month,
                              endDate.day, (end % 1440) / 60, end % 60, 5.0 + 0.25 * (step % 24),
                              step > 12 && step < 36 ? 400.0 : 0.0, step == 30 ? 2.5 : 0.0, 380.0 + 0.01 * d,
                              8.0 + 0.01 * (d % 365));
                t += line;
            }
        }
        return t;
    }();
    return text;
}

void BM_CenturyOfHalfHoursToDriverFile(benchmark::State& state)
{
    startModel();
    // Fetched before the loop, so that making the text is not timed.
    const std::string& text = centuryOfHalfHours();
    const std::string output =
        (std::filesystem::temp_directory_path() / ("bench-" + std::to_string(getpid()) + ".drr")).string();
    ConversionOptions options;
    options.ndepPerYear = {{0.4, 0.4}};
    for (auto _ : state) {
        // Filled anew in each pass, since the conversion takes the series by move.
        std::vector<MetSeries> sources;
        sources.push_back(readFluxnet(text, "FLX_HH.csv"));
        const DriverConversion conversion = convertToDrivers(std::move(sources), options);
        writeDriverRecords(conversion.records, output);
        benchmark::DoNotOptimize(conversion.records.data());
    }
    std::filesystem::remove(output);
    // Data lines of one pass, without the header; keep it in step with the days and steps
    // generated above.
    state.counters["lines"] = 1'752'000;
}
BENCHMARK(BM_CenturyOfHalfHoursToDriverFile)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
