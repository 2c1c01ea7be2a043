// SPDX-License-Identifier: GPL-3.0-or-later
// The Simulated and Measured view of the calibrator.
#include "ui/calibrator/TFmSimMeasured.h"

#include "ui/calibrator/CalibratorChartAxes.h"
#include "ui/display/ChartFileCommands.h"
#include "ui/shared/MenuItems.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

const QColor kSimulatedColour(0, 96, 176);
const QColor kMeasuredColour(208, 64, 0);
constexpr int kPlotHeight = 280; // each row of plots on screen, so that many scroll
constexpr int kPlotMinimumWidth = 380;

QVector<double> qValues(const std::vector<double>& values)
{
    return QVector<double>(values.begin(), values.end());
}

} // namespace

TFmSimMeasured::TFmSimMeasured(DialogService& dialogs, QWidget* parent) : QDialog(parent), mDialogs(dialogs)
{
    setObjectName("TFmSimMeasured");
    setWindowTitle("Simulated and Measured");
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);
    resize(900, 700);

    mLblStatus = new QLabel(this);
    mLblStatus->setObjectName("LblStatus");
    mLblStatus->setWordWrap(true);
    mChart = new QCustomPlot;
    mChart->setObjectName("ChSimMeasured");
    mChart->setAutoAddPlottableToLegend(false);
    mScroll = new QScrollArea(this);
    mScroll->setWidgetResizable(true);
    mScroll->setFrameShape(QFrame::NoFrame);
    mScroll->setWidget(mChart);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu(); // the menu bar goes into the layout
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(8, 4, 8, 4);
    statusRow->addWidget(mLblStatus, 1);
    layout->addLayout(statusRow);
    layout->addWidget(mScroll, 1);
}

void TFmSimMeasured::buildMenu()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* window = bar->addMenu("&Window");
    addMenuItem(this, window, "&Close", "MIClose", [this] { close(); });
    QMenu* chart = bar->addMenu("&Chart");
    addMenuItem(this, chart, "&Print", "MIPrintChart", [this] { MIPrintChartClick(); });
    addMenuItem(this, chart, "Save Chart &As...", "MISaveChartAs", [this] { MISaveChartAsClick(); });
}

QString TFmSimMeasured::status() const
{
    return mLblStatus->text();
}

void TFmSimMeasured::showPlots(const std::vector<SimulatedAndMeasuredPlot>& plots, const QString& status)
{
    mLblStatus->setText(status);
    mChart->clearPlottables();
    QCPLayoutGrid* layout = mChart->plotLayout();
    // The legend belongs to the first axis rect's inset; it moves to the top row below.
    if (mChart->legend->layout())
        mChart->legend->layout()->take(mChart->legend);
    layout->clear();
    layout->simplify();

    QFont titleFont = font();
    titleFont.setBold(true);
    const int columns = plots.size() > 1 ? 2 : 1;
    const int rows = static_cast<int>((plots.size() + 1) / 2);
    mChart->setMinimumSize(kPlotMinimumWidth * columns, std::max(rows, 1) * kPlotHeight + 30);
    if (plots.empty()) {
        mChart->replot();
        return;
    }
    // One legend for every plot, at the top: the line and the points mean the same in each.
    auto* legendRow = new QCPLayoutGrid;
    layout->addElement(0, 0, legendRow);
    legendRow->addElement(0, 0, new QCPLayoutElement(mChart));
    legendRow->addElement(0, 1, mChart->legend);
    legendRow->addElement(0, 2, new QCPLayoutElement(mChart));
    legendRow->setColumnStretchFactor(1, 0.001);
    mChart->legend->setVisible(true);
    mChart->legend->setFont(font());
    mChart->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    mChart->legend->setBorderPen(QPen(QColor(160, 160, 160)));
    mChart->legend->setIconSize(22, 10);
    auto* grid = new QCPLayoutGrid;
    layout->addElement(1, 0, grid);
    layout->setRowStretchFactor(0, 0.001);

    for (std::size_t i = 0; i < plots.size(); ++i) {
        const SimulatedAndMeasuredPlot& plot = plots[i];
        auto* cell = new QCPLayoutGrid;
        grid->addElement(static_cast<int>(i) / columns, static_cast<int>(i) % columns, cell);
        auto* title = new QCPTextElement(mChart, QString::fromStdString(plot.title), titleFont);
        cell->addElement(0, 0, title);
        auto* rect = new QCPAxisRect(mChart);
        cell->addElement(1, 0, rect);
        cell->setRowStretchFactor(0, 0.001);
        labelAxes(rect, "Day", QString::fromStdString(plot.axisLabel), font());
        QCPAxis* days = rect->axis(QCPAxis::atBottom);
        QCPAxis* values = rect->axis(QCPAxis::atLeft);

        QCPGraph* simulated = mChart->addGraph(days, values);
        simulated->setName("Simulated");
        simulated->setPen(QPen(kSimulatedColour, 1.5));
        simulated->setData(qValues(plot.days), qValues(plot.simulated), true);
        QCPGraph* measured = mChart->addGraph(days, values);
        measured->setName("Measured");
        measured->setLineStyle(QCPGraph::lsNone);
        measured->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(kMeasuredColour), QBrush(kMeasuredColour), 7.0));
        measured->setData(qValues(plot.measuredDays), qValues(plot.measured), true);
        if (i == 0) {
            simulated->addToLegend(mChart->legend);
            measured->addToLegend(mChart->legend);
        }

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
        days->setRange(first, std::max(last, first + 1.0));
    }
    mChart->replot();
}

void TFmSimMeasured::MIPrintChartClick()
{
    printChartAsked(*mChart, mDialogs, windowTitle());
}

void TFmSimMeasured::MISaveChartAsClick()
{
    saveChartAsked(*mChart, mDialogs);
}

} // namespace kestrin
