// SPDX-License-Identifier: GPL-3.0-or-later
// The Simulated and Measured view: each treatment's measured states over time at the parameters
// reached, a line from one run of the treatment, with the measured points; one plot per
// treatment and state, printed or saved as a picture whole.
#pragma once

#include "calibrator/SimulatedAndMeasured.h"
#include "ui/calibrator/SimulatedMeasuredChart.h"

#include <QDialog>

#include <vector>

class QLabel;
class QScrollArea;

namespace kestrin {

class DialogService;

class TFmSimMeasured final : public QDialog {
    Q_OBJECT
public:
    explicit TFmSimMeasured(DialogService& dialogs, QWidget* parent = nullptr);

    // Draws the plots, under a line saying what they show; no plots, only the line, when
    // `plots` is empty.
    void showPlots(const std::vector<SimulatedAndMeasuredPlot>& plots, const QString& status);

    SimulatedMeasuredChart& chart() { return *mChart; }
    QString status() const;

    void MIPrintChartClick();
    void MISaveChartAsClick();

private:
    void buildMenu();

    DialogService& mDialogs;
    SimulatedMeasuredChart* mChart = nullptr;
    QScrollArea* mScroll = nullptr;
    QLabel* mLblStatus = nullptr;
};

} // namespace kestrin
