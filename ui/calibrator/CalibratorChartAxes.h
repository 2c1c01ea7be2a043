// SPDX-License-Identifier: GPL-3.0-or-later
// The axes of the calibrator's charts: titled, gridded and framed as in the output display,
// and their value ranges with a little room.
#pragma once

#include <QString>

class QCPAxisRect;
class QCPRange;
class QFont;

namespace kestrin {

// Bold axis titles, dotted grid lines, the left axis's numbers as the display writes them, and
// a frame round the plot.
void labelAxes(QCPAxisRect* rect, const QString& bottom, const QString& left, const QFont& font);

// The range of the values with a little room, or 0 to 1 when there are none.
QCPRange paddedRange(double lowest, double highest);

} // namespace kestrin
