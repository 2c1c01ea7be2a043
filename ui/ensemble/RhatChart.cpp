// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of R-hat over the generations.
#include "ui/ensemble/RhatChart.h"

#include "ui/ensemble/DreamTraceChart.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

// Plots R-hat against the generation, one line per factor, with dashed marks at 1.1 and 1.2.
// showHistory rebuilds the chart from the whole history on each call, so it can be called again as
// the history grows, and an empty history brings back the waiting text. While it adds the lines it
// keeps the highest value, which then decides the scale and range of the left axis.
RhatChart::RhatChart(QWidget* parent) : PanelChart(parent)
{
    setObjectName("ChRhat");
    showWaiting("R-hat", "No generation of the chains is done yet.");
}

void RhatChart::showHistory(const RhatHistory& history, const std::vector<std::string>& factors)
{
    if (history.generations.empty()) {
        showWaiting("R-hat", "No generation of the chains is done yet.");
        return;
    }
    makePanels("R-hat of the second half of the chains over the generations", 1, 1, true);
    QCPAxisRect* plot = panel(0);
    // Starting at 1.25 keeps the 1.2 mark in view when all values are lower: the axis then runs
    // from 0.99 to 1.2875.
    double highest = 1.25;
    for (std::size_t j = 0; j < factors.size(); ++j) {
        QCPGraph* graph = addGraph(bottomOf(plot), leftOf(plot));
        // Each step's row needs a value for each factor, in the order of factors; values that are
        // not finite are left out.
        for (std::size_t s = 0; s < history.generations.size(); ++s)
            if (std::isfinite(history.rhat[s][j])) {
                graph->addData(static_cast<double>(history.generations[s]), history.rhat[s][j]);
                highest = std::max(highest, history.rhat[s][j]);
            }
        graph->setPen(QPen(chainColour(j), 1.8));
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
        graph->setName(QString::fromStdString(factors[j]));
        graph->addToLegend(panelLegend());
    }
    for (const auto& [value, colour, name] :
         {std::tuple{1.1, QColor(0, 140, 0), "1.1: converged below"}, std::tuple{1.2, QColor(200, 0, 0), "1.2"}}) {
        horizontalLine(plot, value, QPen(colour, 1.2, Qt::DashLine));
        auto* label = new QCPItemText(this);
        label->setClipAxisRect(plot);
        label->position->setAxisRect(plot);
        label->position->setAxes(bottomOf(plot), leftOf(plot));
        // Here x is a share of the plot's width while y stays an axis value, so the label keeps to
        // the right edge at the height of its line.
        label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        label->position->setCoords(0.99, value);
        label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
        label->setColor(colour);
        label->setText(name);
    }
    // Early R-hat can be far above 1: a logarithmic axis keeps 1.1 and 1.2 apart then.
    if (highest > 3.0) {
        leftOf(plot)->setScaleType(QCPAxis::stLogarithmic);
        // The scale type does not change the ticks, so a logarithmic ticker is set with it.
        leftOf(plot)->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    }
    leftOf(plot)->setRange(1.0 - 0.02 * (highest - 1.0) - 0.005, highest * 1.03);
    leftOf(plot)->setLabel("R-hat");
    bottomOf(plot)->setRange(0, static_cast<double>(history.generations.back()) * 1.02);
    bottomOf(plot)->setLabel("Generation");
    replot();
}

} // namespace kestrin
