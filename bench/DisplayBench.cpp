// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the output display on a century of daily output: loading the file into the table
// and drawing ten series of 36,500 points; and of the driver editor on a century of daily
// drivers: filling it and scrolling through it.
#include "files/OutputCells.h"
#include "model/ProgramSettings.h"
#include "programs/OstrelWindows.h"
#include "tests/support/ForestSite.h"
#include "ui/display/TFmDisplayData.h"
#include "ui/editors/TFmNote.h"
#include "ui/shared/DialogService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <qcustomplot.h>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrin {
namespace {

// The example site run for a century with daily output, written once by the command-line
// runner and kept in the temporary folder for later runs of the benchmark.
std::string centuryOutput()
{
    static const std::string fileName = (std::filesystem::temp_directory_path() / "ostrel_bench_century.out").string();
    if (!std::filesystem::exists(fileName)) {
        const std::string command = std::string("\"") + OSTREL_CLI + "\" --params \""
                                    + testing::sourcePath("examples/forest.par") + "\" --drivers \""
                                    + testing::sourcePath("examples/forest.drr") + "\" --output \"" + fileName
                                    + "\" --start 1 --stop 36500 --reset-states 365 --quiet";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    return fileName;
}

// The resident memory of the process in megabytes.
double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

class BenchDialogs final : public DialogService {
public:
    MessageAnswer showMessage(MessageKind, std::string_view, MessageButtons) override { return MessageAnswer::Ok; }
};

struct Display {
    BenchDialogs dialogs;
    OstrelWindows windows{dialogs};
    TFmDisplayData& display = windows.display();
};

void BM_LoadCenturyIntoTable(benchmark::State& state)
{
    const std::string fileName = centuryOutput();
    Display shown;
    shown.display.setDisplayFileName(fileName);
    const double before = residentMegabytes();
    for (auto _ : state) {
        shown.display.LoadOutputFile();
        benchmark::DoNotOptimize(shown.display.cells().recordCount());
    }
    state.counters["records"] = static_cast<double>(shown.display.cells().recordCount());
    state.counters["table_MB"] = residentMegabytes() - before;
}
BENCHMARK(BM_LoadCenturyIntoTable)->Unit(benchmark::kMillisecond)->Iterations(5);

// Shows the century in chart mode with ten series selected, not yet plotted.
void selectTenSeriesOfTheCentury(Display& shown)
{
    shown.display.setDisplayFileName(centuryOutput());
    shown.display.LoadOutputFile();
    shown.display.show();
    QListWidget& list = shown.display.seriesList();
    for (int row = 1; row <= TFmDisplayData::maxSeries; ++row)
        list.item(row * 7)->setSelected(true);
    QApplication::processEvents();
}

void BM_UpdateChartTenSeries(benchmark::State& state)
{
    Display shown;
    selectTenSeriesOfTheCentury(shown);
    for (auto _ : state) {
        shown.display.UpdateChart(); // ends with a redraw of the chart
        QApplication::processEvents();
    }
    state.counters["points"] = static_cast<double>(shown.display.cells().recordCount() * TFmDisplayData::maxSeries);
}
BENCHMARK(BM_UpdateChartTenSeries)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RedrawChartTenSeries(benchmark::State& state)
{
    Display shown;
    selectTenSeriesOfTheCentury(shown);
    shown.display.UpdateChart();
    QApplication::processEvents();
    for (auto _ : state)
        shown.display.chart().replot();
}
BENCHMARK(BM_RedrawChartTenSeries)->Unit(benchmark::kMillisecond)->Iterations(5);

// The example's century of daily drivers, 36,500 lines, into the driver editor.
void BM_FillDriverEditorCentury(benchmark::State& state)
{
    Display shown;
    DriverFileName = testing::sourcePath("examples/forest.drr");
    TFmNote& note = shown.windows.note();
    const double before = residentMegabytes();
    for (auto _ : state)
        note.FillView();
    state.counters["lines"] = static_cast<double>(note.text().blockCount());
    state.counters["editor_MB"] = residentMegabytes() - before;
}
BENCHMARK(BM_FillDriverEditorCentury)->Unit(benchmark::kMillisecond)->Iterations(3);

// The driver editor shown with the example's century of drivers, ready to scroll.
TFmNote& showDriverEditorCentury(Display& shown)
{
    DriverFileName = testing::sourcePath("examples/forest.drr");
    TFmNote& note = shown.windows.note();
    note.FillView();
    note.show();
    QApplication::processEvents();
    return note;
}

// One page down through the century and its redraw, as when the user scrolls.
void BM_ScrollDriverEditorCentury(benchmark::State& state)
{
    Display shown;
    TFmNote& note = showDriverEditorCentury(shown);
    QScrollBar& bar = *note.text().verticalScrollBar();
    for (auto _ : state) {
        bar.setValue(bar.value() + bar.pageStep() > bar.maximum() ? 0 : bar.value() + bar.pageStep());
        note.text().viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollDriverEditorCentury)->Unit(benchmark::kMillisecond)->Iterations(200);

// A jump from the top to the middle of the century, as when the scroll bar is dragged.
void BM_JumpDriverEditorCentury(benchmark::State& state)
{
    Display shown;
    TFmNote& note = showDriverEditorCentury(shown);
    QScrollBar& bar = *note.text().verticalScrollBar();
    bool middle = false;
    for (auto _ : state) {
        middle = !middle;
        bar.setValue(middle ? bar.maximum() / 2 : bar.maximum());
        note.text().viewport()->repaint();
    }
}
BENCHMARK(BM_JumpDriverEditorCentury)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace kestrin
