// SPDX-License-Identifier: GPL-3.0-or-later
// A chart of small plots below one title, each plot with the look of the ensemble's charts, and
// a legend between the title and the plots when the chart has one: the base of the views of a
// sampled fit.
#pragma once

#include <qcustomplot.h>

namespace kestrin {

class PanelChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit PanelChart(QWidget* parent = nullptr);

    // Empties the chart, then makes `count` plots in rows of `columns` below the title (and a
    // legend of one row when `withLegend`).
    void makePanels(const QString& title, int count, int columns, bool withLegend);
    int panelCount() const { return static_cast<int>(mPanels.size()); }
    QCPAxisRect* panel(int index) const { return mPanels[static_cast<std::size_t>(index)]; }
    QCPLegend* panelLegend() const { return mLegend; }
    const QString& titleText() const { return mTitleText; }

    // An empty chart with the title and a text saying why it is empty.
    void showWaiting(const QString& title, const QString& why);
    // The text of an empty chart; empty while it shows plots.
    QString waitingText() const { return mWaiting ? mWaiting->text() : QString(); }

protected:
    // A text in a plot's top-left corner.
    QCPItemText* cornerText(QCPAxisRect* panel, const QString& text);
    // A line across a plot at `value` of its bottom axis.
    QCPItemStraightLine* verticalLine(QCPAxisRect* panel, double value, const QPen& pen);
    QCPItemStraightLine* horizontalLine(QCPAxisRect* panel, double value, const QPen& pen);

private:
    void clearAll();

    QString mTitleText;
    std::vector<QCPAxisRect*> mPanels;
    QCPLegend* mLegend = nullptr;
    QCPTextElement* mWaiting = nullptr;
    QCPMarginGroup* mMargins = nullptr;
};

// The axis rect's bottom and left axes.
inline QCPAxis* bottomOf(QCPAxisRect* panel) { return panel->axis(QCPAxis::atBottom); }
inline QCPAxis* leftOf(QCPAxisRect* panel) { return panel->axis(QCPAxis::atLeft); }

} // namespace kestrin
