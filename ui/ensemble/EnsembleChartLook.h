// SPDX-License-Identifier: GPL-3.0-or-later
// The look the ensemble's charts share with the output display: a bold title above the plot,
// bold axis titles, dotted grid lines, a frame round the plot and a grey-framed legend.
#pragma once

#include <QString>

class QCustomPlot;
class QCPGraph;
class QCPItemText;
class QCPTextElement;

namespace kestrin {

// Gives a new chart that look; returns the title, which the chart owns.
QCPTextElement* applyEnsembleChartLook(QCustomPlot& chart, const QString& title);

// A hidden text in the middle of the plot, for saying why nothing is drawn yet; the chart owns it.
QCPItemText* addWaitingNote(QCustomPlot& chart);

// The chart's graph of that object name, or null; tests and views find a chart's graphs by it.
QCPGraph* graphNamed(const QCustomPlot& chart, const QString& name);

} // namespace kestrin
