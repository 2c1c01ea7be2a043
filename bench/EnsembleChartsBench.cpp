// SPDX-License-Identifier: GPL-3.0-or-later
// The ensemble window on an ensemble of 10,000 members with 10 measures and 3 series of 730
// days: opening it until it is usable (the members table, the progress and the first measure's
// indices drawn), reading one series of every member in the slices it reads them in, and
// drawing the bands chart from the series read.
#include "bench/BenchEnsemble.h"
#include "ensemble/SeriesBands.h"
#include "ui/ensemble/BandsChart.h"
#include "ui/ensemble/TFmEnsemble.h"
#include "ui/shared/DialogService.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace kestrin {
namespace {

using bench::ensemble;

void BM_OpenWindowUntilUsable(benchmark::State& state)
{
    DialogService dialogs;
    const QString folder = QString::fromStdString(ensemble().folder().path());
    for (auto _ : state) {
        TFmEnsemble window(folder, dialogs);
        window.show();
        QApplication::processEvents(); // drawn once, the series not yet read
        benchmark::DoNotOptimize(window.members().progress().done);
    }
}
BENCHMARK(BM_OpenWindowUntilUsable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadSeriesInSlices(benchmark::State& state)
{
    DialogService dialogs;
    TFmEnsemble window(QString::fromStdString(ensemble().folder().path()), dialogs);
    for (auto _ : state) {
        window.chooseSeries(1);
        window.finishReadingSeries();
    }
}
BENCHMARK(BM_ReadSeriesInSlices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawBandsChart(benchmark::State& state)
{
    SeriesValues series(ensemble().folder(), 1);
    for (std::size_t m = 1; m <= ensemble().folder().memberCount(); ++m)
        series.add(m);
    BandsChart chart;
    chart.resize(1000, 650);
    chart.show();
    for (auto _ : state) {
        chart.showBands(series.bands(), "NepT"); // the quantiles, then the chart drawn
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DrawBandsChart)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kestrin
