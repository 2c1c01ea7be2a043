// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of each treatment's measured states over time: a line from one run of the
// treatment with the measured points, one plot per treatment and state in two columns under one
// legend, printed or saved as a picture whole.
#pragma once

#include "calibrator/SimulatedAndMeasured.h"

#include <qcustomplot.h>

#include <vector>

namespace kestrin {

class SimulatedMeasuredChart final : public QCustomPlot {
    Q_OBJECT
public:
    explicit SimulatedMeasuredChart(QWidget* parent = nullptr);

    // Draws the plots, or none when `plots` is empty. The chart asks for the height that gives
    // each row of plots room, so that a scroll area round it scrolls through many.
    void showPlots(const std::vector<SimulatedAndMeasuredPlot>& plots);
    std::size_t plotCount() const { return mPlotCount; }

private:
    std::size_t mPlotCount = 0;
};

} // namespace kestrin
