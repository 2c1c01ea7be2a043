// SPDX-License-Identifier: GPL-3.0-or-later
// The look the ensemble's charts share with the output display: a bold title above the plot,
// bold axis titles, dotted grid lines, a frame round the plot and a grey-framed legend.
#pragma once

#include <QString>

class QCustomPlot;
class QCPTextElement;

namespace kestrin {

// Gives a new chart that look; returns the title, which the chart owns.
QCPTextElement* applyEnsembleChartLook(QCustomPlot& chart, const QString& title);

} // namespace kestrin
