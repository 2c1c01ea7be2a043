// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of a fit's objective.
#include "ui/ensemble/FitObjectiveChart.h"

#include "ui/display/AxisTicker.h"
#include "ui/ensemble/EnsembleChartLook.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

const QColor kBestColour(0, 96, 176);
const QColor kSpreadColour(0, 128, 192);

} // namespace

FitObjectiveChart::FitObjectiveChart(QWidget* parent) : QCustomPlot(parent)
{
    setObjectName("ChObjective");
    mTitle = applyEnsembleChartLook(*this, "Objective");
    xAxis->setTicker(QSharedPointer<AxisTicker>(new AxisTicker(AxisLabelFormat::UpToFiveDecimals)));
    // The legend goes below the plot, where it hides no curve.
    axisRect()->insetLayout()->take(legend);
    // Once taken out of the inset layout the legend belongs to no layout, so it is added at once
    // as a new last row.
    plotLayout()->addElement(plotLayout()->rowCount(), 0, legend);
    // Filling columns first puts the entries side by side, which keeps the legend low.
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    // The tiny stretch factor holds the legend's row to about its least height and leaves the rest
    // to the plot.
    plotLayout()->setRowStretchFactor(plotLayout()->rowCount() - 1, 0.001);
    plotLayout()->simplify();

    QColor spread = kSpreadColour;
    spread.setAlpha(60);
    mLowest = addGraph();
    mLowest->setObjectName("lowest");
    mLowest->setPen(QPen(kSpreadColour, 0.8));
    // This graph is only the band's lower edge; the entry of `highest`, which carries the fill,
    // stands for the whole band.
    mLowest->removeFromLegend();
    mHighest = addGraph();
    mHighest->setObjectName("highest");
    mHighest->setPen(QPen(kSpreadColour, 0.8));
    mHighest->setBrush(spread);
    // The fill runs between the two graphs instead of down to the axis, so show() gives both of
    // them points at the same keys.
    mHighest->setChannelFillGraph(mLowest);
    mBest = addGraph();
    mBest->setObjectName("best");
    mBest->setPen(QPen(kBestColour.darker(130), 2));
    mWaiting = addWaitingNote(*this);
}

QCPGraph* FitObjectiveChart::graphNamed(const QString& name)
{
    return kestrin::graphNamed(*this, name);
}

void FitObjectiveChart::showWaiting(const QString& why)
{
    // Old curves are removed so that the note does not stand over a previous fit's data.
    for (QCPGraph* graph : {mLowest, mHighest, mBest})
        graph->data()->clear();
    mWaiting->setText(why);
    mWaiting->setVisible(true);
    replot();
}

// Title, labels and legend names are all set on each call, because the same chart object can also
// show a log-likelihood. `true` puts evaluations on the x axis and allows a logarithmic y axis.
void FitObjectiveChart::showObjective(const FitObjectiveTrace& trace)
{
    mTitle->setText("Objective: weighted sum of squares");
    xAxis->setLabel("Evaluations");
    yAxis->setLabel("Objective");
    mBest->setName("Best so far");
    mHighest->setName("Each generation's lowest to highest");
    show(trace, true);
}

void FitObjectiveChart::showLogLikelihood(const FitObjectiveTrace& trace)
{
    mTitle->setText("Log-likelihood of the chains' states");
    xAxis->setLabel("Generation");
    yAxis->setLabel("Log-likelihood");
    mBest->setName("Highest so far");
    mHighest->setName("Each generation's chains, lowest to highest");
    show(trace, false);
}

// Shared by both kinds of trace. It rebuilds the three graphs from the whole trace, then chooses
// the y axis, then fits the ranges; the ranges come last because their margins depend on the scale
// chosen.
void FitObjectiveChart::show(const FitObjectiveTrace& trace, bool overEvaluations)
{
    mWaiting->setVisible(false);
    QVector<QCPGraphData> lowest, highest, best;
    bool positive = true;
    for (const GenerationObjective& told : trace.generations()) {
        const double at = overEvaluations ? static_cast<double>(told.evaluations) : static_cast<double>(told.generation);
        // Both edges are added or neither, so the band keeps matching points. `best` is tested on
        // its own below, so its line can go on through a generation that has no finite spread.
        if (std::isfinite(told.lowest) && std::isfinite(told.highest)) {
            lowest.push_back(QCPGraphData(at, told.lowest));
            highest.push_back(QCPGraphData(at, told.highest));
            // Testing the lowest value is enough, since the highest is not below it. A single
            // lowest value of 0 or less turns the logarithmic axis off for the whole chart, as 0
            // has no logarithm.
            positive = positive && told.lowest > 0;
        }
        if (std::isfinite(told.best))
            best.push_back(QCPGraphData(at, told.best));
    }
    // `true` tells the containers that the points are already sorted by key, so the trace has to
    // give its generations in ascending order.
    mLowest->data()->set(lowest, true);
    mHighest->data()->set(highest, true);
    mBest->data()->set(best, true);
    // An objective that falls by orders of magnitude is read on a logarithmic axis; a
    // log-likelihood, or an objective that reaches 0, on a linear one.
    const bool logarithmic = overEvaluations && positive && !lowest.isEmpty();
    yAxis->setScaleType(logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (logarithmic) {
        // The ticker is replaced together with the scale type on each call, because the chart may
        // have been on the other scale before.
        yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        yAxis->setNumberFormat("eb"); // 10 to the power, as a logarithmic axis is read
        yAxis->setNumberPrecision(0);
    } else {
        yAxis->setTicker(QSharedPointer<AxisTicker>(new AxisTicker(AxisLabelFormat::UpToFiveDecimals)));
    }
    // This undoes the hiding at the top: without a single point the chart shows the note instead
    // of bare axes.
    if (lowest.isEmpty() && best.isEmpty()) {
        mWaiting->setText("No evaluation has ended yet.");
        mWaiting->setVisible(true);
    }
    rescaleAxes();
    if (logarithmic) {
        const QCPRange range = yAxis->range();
        // On a logarithmic axis the room is a factor, which keeps the lower end above 0: 10 to
        // 1000 becomes 5 to 2000.
        yAxis->setRange(range.lower / 2, range.upper * 2);
    } else {
        const QCPRange range = yAxis->range();
        // On a linear axis the room is 5% of the range at each end: 200 to 300 becomes 195 to 305.
        // A range without size gets 1 on either side.
        const double room = range.size() > 0 ? range.size() * 0.05 : 1.0;
        yAxis->setRange(range.lower - room, range.upper + room);
    }
    // An axis needs some width to be drawn, so an x range without size is given a width of 1.
    if (xAxis->range().size() <= 0)
        xAxis->setRange(xAxis->range().lower, xAxis->range().lower + 1);
    replot();
}

} // namespace kestrin
