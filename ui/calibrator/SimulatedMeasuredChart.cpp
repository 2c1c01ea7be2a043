// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of measured states over time.
#include "ui/calibrator/SimulatedMeasuredChart.h"

#include "ui/calibrator/CalibratorChartAxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

// Rebuilds the whole chart from a list of plots whenever showPlots is called. The old graphs and
// layout go first; then a legend row is placed above a grid of cells, and each cell gets a title,
// an axis rect, a line and its points. The legend object is reused from call to call, so it has to
// leave the old layout before that is cleared.
const QColor kSimulatedColour(0, 96, 176);
const QColor kMeasuredColour(208, 64, 0);
constexpr int kPlotHeight = 280; // each row of plots on screen, so that many scroll
constexpr int kPlotMinimumWidth = 380;

QVector<double> qValues(const std::vector<double>& values)
{
    return QVector<double>(values.begin(), values.end());
}

} // namespace

SimulatedMeasuredChart::SimulatedMeasuredChart(QWidget* parent) : QCustomPlot(parent)
{
    setObjectName("ChSimMeasured");
    // The plots share one legend, so showPlots adds the first plot's two graphs by hand.
    setAutoAddPlottableToLegend(false);
}

void SimulatedMeasuredChart::showPlots(const std::vector<SimulatedAndMeasuredPlot>& plots)
{
    mPlotCount = plots.size();
    // Removing the graphs also removes their legend entries, so these do not pile up from call to
    // call.
    clearPlottables();
    QCPLayoutGrid* layout = plotLayout();
    // The legend belongs to the first axis rect's inset; it moves to the top row below.
    if (legend->layout())
        legend->layout()->take(legend);
    // clear() deletes the elements it holds, which would include the legend had it not been taken
    // out.
    layout->clear();
    // Drops the empty rows and columns that clear() leaves behind.
    layout->simplify();

    QFont titleFont = font();
    titleFont.setBold(true);
    const int columns = plots.size() > 1 ? 2 : 1;
    // Rounds up for two columns: 5 plots give 3 rows, and a single plot gives 1.
    const int rows = static_cast<int>((plots.size() + 1) / 2);
    // Five plots ask for 760 by 870 pixels; an empty chart still asks for one row.
    setMinimumSize(kPlotMinimumWidth * columns, std::max(rows, 1) * kPlotHeight + 30);
    // This leaves the legend in no layout, which is why the next call tests for one before taking
    // it.
    if (plots.empty()) {
        replot();
        return;
    }
    // One legend for every plot, at the top: the line and the points mean the same in each.
    auto* legendRow = new QCPLayoutGrid;
    layout->addElement(0, 0, legendRow);
    // Empty elements on both sides share the spare width and so centre the legend.
    legendRow->addElement(0, 0, new QCPLayoutElement(this));
    legendRow->addElement(0, 1, legend);
    legendRow->addElement(0, 2, new QCPLayoutElement(this));
    legendRow->setColumnStretchFactor(1, 0.001);
    legend->setVisible(true);
    legend->setFont(font());
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(QPen(QColor(160, 160, 160)));
    legend->setIconSize(22, 10);
    auto* grid = new QCPLayoutGrid;
    layout->addElement(1, 0, grid);
    // A stretch near zero holds the legend row at its smallest height and leaves the rest to the
    // plots.
    layout->setRowStretchFactor(0, 0.001);

    for (std::size_t i = 0; i < plots.size(); ++i) {
        const SimulatedAndMeasuredPlot& plot = plots[i];
        auto* cell = new QCPLayoutGrid;
        // Fills row by row: in two columns, plot 3 goes to row 1, column 1.
        grid->addElement(static_cast<int>(i) / columns, static_cast<int>(i) % columns, cell);
        auto* title = new QCPTextElement(this, QString::fromStdString(plot.title), titleFont);
        cell->addElement(0, 0, title);
        auto* rect = new QCPAxisRect(this);
        cell->addElement(1, 0, rect);
        cell->setRowStretchFactor(0, 0.001);
        labelAxes(rect, "Day", QString::fromStdString(plot.axisLabel), font());
        QCPAxis* days = rect->axis(QCPAxis::atBottom);
        QCPAxis* values = rect->axis(QCPAxis::atLeft);

        QCPGraph* simulated = addGraph(days, values);
        simulated->setName("Simulated");
        simulated->setPen(QPen(kSimulatedColour, 1.5));
        // The last argument says that the days are already ascending, so they are not sorted here
        // and must arrive in order.
        simulated->setData(qValues(plot.days), qValues(plot.simulated), true);
        QCPGraph* measured = addGraph(days, values);
        measured->setName("Measured");
        measured->setLineStyle(QCPGraph::lsNone);
        measured->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(kMeasuredColour), QBrush(kMeasuredColour), 7.0));
        measured->setData(qValues(plot.measuredDays), qValues(plot.measured), true);
        if (i == 0) {
            simulated->addToLegend(legend);
            measured->addToLegend(legend);
        }

        // The limits start inverted, so the first finite value replaces both; if there is none
        // they stay infinite and paddedRange gives 0 to 1.
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -lowest;
        for (const std::vector<double>* series : {&plot.simulated, &plot.measured})
            for (const double value : *series)
                if (std::isfinite(value)) {
                    lowest = std::min(lowest, value);
                    highest = std::max(highest, value);
                }
        values->setRange(paddedRange(lowest, highest));
        const double first = plot.days.empty() ? 0.0 : plot.days.front();
        const double last = plot.days.empty() ? 1.0 : plot.days.back();
        // Keeps the axis at least one day wide: a lone day 120 gives 120 to 121, and no days give
        // 0 to 1.
        days->setRange(first, std::max(last, first + 1.0));
    }
    replot();
}

} // namespace kestrin
