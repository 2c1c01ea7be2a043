// SPDX-License-Identifier: GPL-3.0-or-later
// Charts of small plots.
#include "ui/ensemble/PanelChart.h"

#include "ui/display/AxisTicker.h"

namespace kestrin {

// Builds the frame shared by charts of small plots: a title in the first row of the layout, a
// legend below it if wanted, and a nested grid of axis rects. makePanels and showWaiting both
// start by emptying the chart, so pointers to earlier panels, graphs, items or the legend must not
// be kept across them. A subclass calls makePanels first, then adds graphs to the panels and marks
// with the protected helpers. The margin group is made once and outlasts each clearing.
PanelChart::PanelChart(QWidget* parent) : QCustomPlot(parent)
{
    setMinimumSize(400, 300);
    setNoAntialiasingOnDrag(true);
    mMargins = new QCPMarginGroup(this);
}

// Clearing the layout deletes the axis rects and the legend in it, so the pointers to them are
// dropped here too.
void PanelChart::clearAll()
{
    clearItems();
    clearPlottables();
    plotLayout()->clear();
    mPanels.clear();
    mLegend = nullptr;
    mWaiting = nullptr;
}

void PanelChart::makePanels(const QString& title, int count, int columns, bool withLegend)
{
    clearAll();
    mTitleText = title;
    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    plotLayout()->addElement(0, 0, new QCPTextElement(this, title, titleFont));
    if (withLegend) {
        mLegend = new QCPLegend;
        // The legend joins the layout before setLayer, which looks the layer up by name in the
        // plot the legend belongs to.
        plotLayout()->addElement(1, 0, mLegend);
        mLegend->setFont(font());
        mLegend->setBorderPen(QPen(QColor(160, 160, 160)));
        mLegend->setIconSize(16, 10);
        mLegend->setFillOrder(QCPLegend::foColumnsFirst);
        mLegend->setLayer("legend");
    }
    auto* grid = new QCPLayoutGrid;
    plotLayout()->addElement(plotLayout()->rowCount(), 0, grid);
    // The rows above the grid get almost no stretch, so they keep to the height they need and the
    // plots take the rest.
    for (int row = 0; row + 1 < plotLayout()->rowCount(); ++row)
        plotLayout()->setRowStretchFactor(row, 0.001);
    QFont axisTitleFont = font();
    axisTitleFont.setBold(true);
    for (int i = 0; i < count; ++i) {
        auto* panel = new QCPAxisRect(this);
        // Filled row by row: with 2 columns, panel 4 lands in row 2, column 0. There must be at
        // least 1 column when there are panels.
        grid->addElement(i / columns, i % columns, panel);
        for (QCPAxis* axis : panel->axes()) {
            axis->setTickLabelFont(font());
            axis->setLabelFont(axisTitleFont);
            axis->grid()->setPen(QPen(QColor(220, 220, 220), 0, Qt::DotLine));
            axis->grid()->setLayer("grid");
            axis->setLayer("axes");
        }
        for (QCPAxis* axis : {bottomOf(panel), leftOf(panel)})
            axis->setTicker(QSharedPointer<AxisTicker>(new AxisTicker(AxisLabelFormat::UpToFiveDecimals)));
        // A frame round the plot, as the axes on the top and right close it.
        for (QCPAxis::AxisType type : {QCPAxis::atTop, QCPAxis::atRight}) {
            panel->axis(type)->setVisible(true);
            panel->axis(type)->setTicks(false);
            panel->axis(type)->setTickLabels(false);
        }
        // The plots' edges in line, whatever the widths of their tick labels.
        panel->setMarginGroup(QCP::msLeft | QCP::msRight, mMargins);
        mPanels.push_back(panel);
    }
}

void PanelChart::showWaiting(const QString& title, const QString& why)
{
    makePanels(title, 0, 1, false);
    // Set after makePanels, which resets mWaiting to null. The empty grid has row 1, so the text
    // goes to row 2.
    mWaiting = new QCPTextElement(this, why);
    plotLayout()->addElement(plotLayout()->rowCount(), 0, mWaiting);
    replot();
}

QCPItemText* PanelChart::cornerText(QCPAxisRect* panel, const QString& text)
{
    auto* item = new QCPItemText(this);
    item->setClipAxisRect(panel);
    item->position->setAxisRect(panel);
    item->position->setType(QCPItemPosition::ptAxisRectRatio);
    // Shares of the plot's width and height, not axis values, so the text stays in the corner when
    // the ranges change. They are set after the type, which decides what they mean.
    item->position->setCoords(0.02, 0.03);
    item->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    item->setText(text);
    item->setBrush(QColor(255, 255, 255, 210));
    item->setPadding(QMargins(3, 1, 3, 1));
    QFont bold = font();
    bold.setBold(true);
    item->setFont(bold);
    return item;
}

QCPItemStraightLine* PanelChart::verticalLine(QCPAxisRect* panel, double value, const QPen& pen)
{
    auto* line = new QCPItemStraightLine(this);
    line->setClipAxisRect(panel);
    for (QCPItemPosition* end : {line->point1, line->point2})
        end->setAxes(bottomOf(panel), leftOf(panel));
    line->point1->setCoords(value, 0);
    line->point2->setCoords(value, 1);
    line->setPen(pen);
    return line;
}

QCPItemStraightLine* PanelChart::horizontalLine(QCPAxisRect* panel, double value, const QPen& pen)
{
    auto* line = new QCPItemStraightLine(this);
    line->setClipAxisRect(panel);
    for (QCPItemPosition* end : {line->point1, line->point2})
        end->setAxes(bottomOf(panel), leftOf(panel));
    line->point1->setCoords(0, value);
    line->point2->setCoords(1, value);
    line->setPen(pen);
    return line;
}

} // namespace kestrin
