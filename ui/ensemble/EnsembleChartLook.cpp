// SPDX-License-Identifier: GPL-3.0-or-later
// The ensemble charts' shared look.
#include "ui/ensemble/EnsembleChartLook.h"

#include "ui/display/AxisTicker.h"

#include <qcustomplot.h>

namespace kestrin {

// Gives a new QCustomPlot its fonts, grid, frame, title and legend, adds a hidden note to it and
// finds its graphs by object name. The look is to be applied once per chart, as each call inserts
// another title row.
QCPTextElement* applyEnsembleChartLook(QCustomPlot& chart, const QString& title)
{
    chart.setMinimumSize(400, 300);
    QFont axisTitleFont = chart.font();
    axisTitleFont.setBold(true);
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis, chart.yAxis2}) {
        axis->setTickLabelFont(chart.font());
        axis->setLabelFont(axisTitleFont);
        axis->grid()->setPen(QPen(QColor(220, 220, 220), 0, Qt::DotLine));
    }
    chart.yAxis->setTicker(QSharedPointer<AxisTicker>(new AxisTicker(AxisLabelFormat::UpToFiveDecimals)));
    // A frame round the plot, as the axes on the top and right close it.
    for (QCPAxis* axis : {chart.xAxis2, chart.yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
    QFont titleFont = chart.font();
    // A 10 point font gives a 13 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    // Moves the plot down a row; without it the cell (0, 0) would still hold the axis rectangle
    // and couldn't take the title.
    chart.plotLayout()->insertRow(0);
    auto* titleElement = new QCPTextElement(&chart, title, titleFont);
    chart.plotLayout()->addElement(0, 0, titleElement);
    chart.legend->setFont(chart.font());
    chart.legend->setBorderPen(QPen(QColor(160, 160, 160)));
    chart.legend->setIconSize(16, 10);
    chart.legend->setVisible(true);
    // Inset 0 is the legend, which QCustomPlot puts there itself.
    chart.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    return titleElement;
}

QCPItemText* addWaitingNote(QCustomPlot& chart)
{
    auto* note = new QCPItemText(&chart);
    // Ratios of the plot's rectangle keep the note centred whatever the axes' ranges.
    note->position->setType(QCPItemPosition::ptAxisRectRatio);
    note->position->setCoords(0.5, 0.5);
    note->setVisible(false);
    return note;
}

// Compares the object name, not the name shown in the legend; the first match wins.
QCPGraph* graphNamed(const QCustomPlot& chart, const QString& name)
{
    for (int i = 0; i < chart.graphCount(); ++i)
        if (chart.graph(i)->objectName() == name)
            return chart.graph(i);
    return nullptr;
}

} // namespace kestrin
