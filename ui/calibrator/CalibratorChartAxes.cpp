// SPDX-License-Identifier: GPL-3.0-or-later
// The axes of the calibrator's charts.
#include "ui/calibrator/CalibratorChartAxes.h"

#include "ui/display/AxisTicker.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace kestrin {

// Styles the bottom and left axes of a plot, draws the other two as a bare frame, and works out
// value ranges that keep curves off that frame.
void labelAxes(QCPAxisRect* rect, const QString& bottom, const QString& left, const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    for (QCPAxis* axis : {rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft)}) {
        axis->setTickLabelFont(font);
        axis->setLabelFont(bold);
        // A pen of width 0 is cosmetic: it stays one pixel wide at any scale.
        axis->grid()->setPen(QPen(QColor(220, 220, 220), 0, Qt::DotLine));
    }
    rect->axis(QCPAxis::atBottom)->setLabel(bottom);
    rect->axis(QCPAxis::atLeft)->setLabel(left);
    rect->axis(QCPAxis::atLeft)->setTicker(QSharedPointer<AxisTicker>(new AxisTicker(AxisLabelFormat::UpToFiveDecimals)));
    // A frame round the plot, as in the output display.
    for (QCPAxis::AxisType type : {QCPAxis::atTop, QCPAxis::atRight}) {
        QCPAxis* axis = rect->axis(type);
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
}

QCPRange paddedRange(double lowest, double highest)
{
    // A search that met no values leaves its limits infinite, and these cannot make an axis.
    if (!std::isfinite(lowest) || !std::isfinite(highest))
        return QCPRange(0, 1);
    // A single value needs a range with some width: 20 gives 18 to 22, and 0 gives -0.5 to 0.5.
    if (highest <= lowest)
        return QCPRange(lowest - std::max(std::abs(lowest) * 0.1, 0.5), highest + std::max(std::abs(highest) * 0.1, 0.5));
    // Adds 5 % at both ends: 0 to 100 becomes -5 to 105.
    const double room = (highest - lowest) * 0.05;
    return QCPRange(lowest - room, highest + room);
}

} // namespace kestrin
