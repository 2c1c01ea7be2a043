// SPDX-License-Identifier: GPL-3.0-or-later
// The Simulated and Measured view of the calibrator.
#include "ui/calibrator/TFmSimMeasured.h"

#include "ui/calibrator/SimulatedMeasuredChart.h"
#include "ui/display/ChartFileCommands.h"
#include "ui/shared/MenuItems.h"

#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin {

// Shows a status line above a scrolling chart, both replaced together by showPlots. The dialog
// calculates nothing: the caller supplies finished plots and the text that describes them. The
// menu commands pass the chart and the dialog service to shared print and save functions, so the
// service, held by reference, must outlive this window.
TFmSimMeasured::TFmSimMeasured(DialogService& dialogs, QWidget* parent) : QDialog(parent), mDialogs(dialogs)
{
    setObjectName("TFmSimMeasured");
    setWindowTitle("Simulated and Measured");
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);
    resize(900, 700);

    mLblStatus = new QLabel(this);
    mLblStatus->setObjectName("LblStatus");
    mLblStatus->setWordWrap(true);
    // Made without a parent, since setWidget below gives the scroll area ownership of it.
    mChart = new SimulatedMeasuredChart;
    mScroll = new QScrollArea(this);
    // The chart follows the width and height of the view, and scrolling starts once its minimum
    // size no longer fits.
    mScroll->setWidgetResizable(true);
    mScroll->setFrameShape(QFrame::NoFrame);
    mScroll->setWidget(mChart);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu(); // the menu bar goes into the layout
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(8, 4, 8, 4);
    statusRow->addWidget(mLblStatus, 1);
    layout->addLayout(statusRow);
    layout->addWidget(mScroll, 1);
}

void TFmSimMeasured::buildMenu()
{
    auto* bar = new QMenuBar(this);
    // Needs the layout the constructor has already installed; before that, layout() is null.
    layout()->setMenuBar(bar);
    QMenu* window = bar->addMenu("&Window");
    addMenuItem(this, window, "&Close", "MIClose", [this] { close(); });
    QMenu* chart = bar->addMenu("&Chart");
    addMenuItem(this, chart, "&Print", "MIPrintChart", [this] { MIPrintChartClick(); });
    addMenuItem(this, chart, "Save Chart &As...", "MISaveChartAs", [this] { MISaveChartAsClick(); });
}

QString TFmSimMeasured::status() const
{
    return mLblStatus->text();
}

void TFmSimMeasured::showPlots(const std::vector<SimulatedAndMeasuredPlot>& plots, const QString& status)
{
    mLblStatus->setText(status);
    mChart->showPlots(plots);
}

void TFmSimMeasured::MIPrintChartClick()
{
    printChartAsked(*mChart, mDialogs, windowTitle());
}

void TFmSimMeasured::MISaveChartAsClick()
{
    saveChartAsked(*mChart, mDialogs);
}

} // namespace kestrin
