// The calibration history window.
#include "ui/calibrator/TFmCalHistory.h"

#include "files/AtomicFile.h"
#include "model/stypes.h"
#include "ui/display/AxisTicker.h"
#include "ui/display/ChartFileCommands.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace kestrin {

namespace {

// Colours for the parameters and the passes, used in turn.
const std::array<QColor, 10> seriesColours = {{QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 128, 192),
                                                QColor(0, 0, 255), QColor(128, 0, 64), QColor(255, 128, 0),
                                                QColor(128, 128, 0), QColor(0, 160, 160), QColor(160, 0, 160),
                                                QColor(96, 96, 96)}};
const std::array<QCPScatterStyle::ScatterShape, 5> seriesShapes = {
    {QCPScatterStyle::ssSquare, QCPScatterStyle::ssDisc, QCPScatterStyle::ssTriangle, QCPScatterStyle::ssDiamond,
     QCPScatterStyle::ssTriangleInverted}};

QColor colourOf(std::size_t i)
{
    return seriesColours[i % seriesColours.size()];
}

QCPScatterStyle pointsOf(std::size_t i)
{
    const QColor colour = colourOf(i);
    return QCPScatterStyle(seriesShapes[i % seriesShapes.size()], QPen(colour), QBrush(colour), 6.0);
}

const FileDialogSetup kExportHistory{
    FileDialogSetup::Mode::Save, "Export History As CSV", "csv", {"CSV Files (*.csv)", "All Files (*)"}};

void labelAxes(QCPAxisRect* rect, const QString& bottom, const QString& left, const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    for (QCPAxis* axis : {rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft)}) {
        axis->setTickLabelFont(font);
        axis->setLabelFont(bold);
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

// The range of the values with a little room, or 0 to 1 when there are none.
QCPRange paddedRange(double lowest, double highest)
{
    if (!std::isfinite(lowest) || !std::isfinite(highest))
        return QCPRange(0, 1);
    if (highest <= lowest)
        return QCPRange(lowest - std::max(std::abs(lowest) * 0.1, 0.5), highest + std::max(std::abs(highest) * 0.1, 0.5));
    const double room = (highest - lowest) * 0.05;
    return QCPRange(lowest - room, highest + room);
}

} // namespace

TFmCalHistory::TFmCalHistory(DialogService& dialogs, QWidget* parent) : QDialog(parent), mDialogs(dialogs)
{
    setObjectName("TFmCalHistory");
    setWindowTitle("Calibration History");
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);
    resize(900, 760);

    mCbTreatment = new QComboBox(this);
    mCbTreatment->setObjectName("CbTreatment");
    mCbTreatment->setMinimumWidth(120);
    mLblStatus = new QLabel("No calibration run yet.", this);
    mLblStatus->setObjectName("LblStatus");
    auto* treatmentLabel = new QLabel("&Compare treatment", this);
    treatmentLabel->setBuddy(mCbTreatment);
    connect(mCbTreatment, &QComboBox::activated, this,
            [this](int index) { showTreatment(mCbTreatment->itemData(index).toInt()); });

    buildChart();
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(8, 4, 8, 4);
    controls->addWidget(mLblStatus, 1);
    controls->addWidget(treatmentLabel);
    controls->addWidget(mCbTreatment);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu(); // the menu bar goes into the layout
    layout->addLayout(controls);
    layout->addWidget(mChart, 1);
}

void TFmCalHistory::buildChart()
{
    mChart = new QCustomPlot(this);
    mChart->setObjectName("ChHistory");
    mChart->setMinimumHeight(300);
    mChart->setAutoAddPlottableToLegend(false);

    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    QCPLayoutGrid* layout = mChart->plotLayout();
    mParameterRect = mChart->axisRect();
    layout->insertRow(0);
    layout->addElement(0, 0, new QCPTextElement(mChart, "Calibration history", titleFont));
    mComparisonRect = new QCPAxisRect(mChart);
    layout->addElement(2, 0, mComparisonRect);
    labelAxes(mParameterRect, "Update", "Parameter value", font());
    // Updates are counted: whole numbers only.
    QSharedPointer<QCPAxisTickerFixed> counted(new QCPAxisTickerFixed);
    counted->setTickStep(1);
    counted->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    mParameterRect->axis(QCPAxis::atBottom)->setTicker(counted);
    labelAxes(mComparisonRect, "Measured", "Simulated", font());
    // The plots' left edges line up whatever their tick labels.
    auto* margins = new QCPMarginGroup(mChart);
    mParameterRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    mComparisonRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);

    // Each plot's legend stands at the top right of it, so it never hides a point.
    mParameterRect->insetLayout()->take(mChart->legend);
    mComparisonLegend = new QCPLegend;
    const auto placeLegend = [this, layout](int row, QCPLegend* legend) {
        auto* side = new QCPLayoutGrid;
        layout->addElement(row, 1, side);
        side->addElement(0, 0, legend);
        side->addElement(1, 0, new QCPLayoutElement(mChart));
        side->setRowStretchFactor(0, 0.001);
        side->setAutoMargins(QCP::msNone);
        side->setMargins(QMargins(4, 0, 10, 0));
    };
    placeLegend(1, mChart->legend);
    placeLegend(2, mComparisonLegend);
    mComparisonLegend->setLayer("legend");
    layout->setColumnStretchFactor(1, 0.001);
    for (QCPLegend* legend : {mChart->legend, mComparisonLegend}) {
        legend->setVisible(true);
        legend->setFont(font());
        legend->setBorderPen(QPen(QColor(160, 160, 160)));
        legend->setIconSize(16, 10);
    }
}

void TFmCalHistory::buildMenu()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    const auto add = [this](QMenu* menu, const char* caption, const char* name, auto handler) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    QMenu* window = bar->addMenu("&Window");
    add(window, "&Export History As CSV...", "MIExportHistory", [this] { MIExportHistoryClick(); });
    window->addSeparator();
    add(window, "&Close", "MIClose", [this] { close(); });
    QMenu* chart = bar->addMenu("&Chart");
    add(chart, "&Print", "MIPrintChart", [this] { MIPrintChartClick(); });
    add(chart, "Save Chart &As...", "MISaveChartAs", [this] { MISaveChartAsClick(); });
}

void TFmCalHistory::startRun(const CalibrationSet& set)
{
    // The charts compare the states the set calibrates against, not every measured one.
    std::set<std::pair<int, int>> calibrated;
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        if (set.CalSet[e].Valid)
            calibrated.emplace(set.CalSet[e].Treatment, set.CalSet[e].StateIndex);
    }
    mHistory.clear(std::move(calibrated));
    mTreatment = 0;
    mLblStatus->setText("Calibrating: pass 1.");
    redraw();
}

void TFmCalHistory::segmentCompared(const SegmentComparison& comparison)
{
    mHistory.segmentCompared(comparison);
    if (mTreatment == 0)
        mTreatment = comparison.treatment;
    redraw();
}

void TFmCalHistory::parametersUpdated(const ParameterUpdate& update)
{
    mHistory.parametersUpdated(update);
    mLblStatus->setText(QString("Pass %1: %2 updates.").arg(mHistory.currentPass()).arg(mHistory.updates().size()));
    redraw();
}

void TFmCalHistory::passEnded(const PassSummary& summary)
{
    mHistory.passEnded(summary);
    mLblStatus->setText(QString("Pass %1 ended: largest relative change %2 %.")
                            .arg(summary.pass)
                            .arg(summary.maxChange * 100, 0, 'g', 6));
}

void TFmCalHistory::runBrokenOff(bool cancelled)
{
    const QString status = cancelled ? "Calibration cancelled in pass %1." : "Calibration ended by an error in pass %1.";
    mLblStatus->setText(status.arg(mHistory.currentPass()));
}

void TFmCalHistory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    redraw();
}

void TFmCalHistory::showTreatment(int treatment)
{
    mTreatment = treatment;
    redraw();
}

void TFmCalHistory::redraw()
{
    // While hidden nothing is drawn; showing the window draws what was recorded.
    if (!isVisible())
        return;
    refreshTreatments();
    // Removing a graph takes it out of the main legend only; the comparison legend's items
    // would outlive their graphs.
    mComparisonLegend->clearItems();
    mChart->clearGraphs();
    plotParameters();
    plotComparisons();
    // Drawn when the run lets the windows handle their events, once for all reports since.
    mChart->replot(QCustomPlot::rpQueuedReplot);
}

void TFmCalHistory::refreshTreatments()
{
    std::set<int> treatments;
    for (const HistoryComparison& comparison : mHistory.comparisons())
        treatments.insert(comparison.treatment);
    if (mCbTreatment->count() == static_cast<int>(treatments.size()) && mCbTreatment->findData(mTreatment) >= 0)
        return;
    const QSignalBlocker quiet(mCbTreatment);
    mCbTreatment->clear();
    for (const int treatment : treatments)
        mCbTreatment->addItem(QString("Treatment %1").arg(treatment), treatment);
    mCbTreatment->setCurrentIndex(mCbTreatment->findData(mTreatment));
}

void TFmCalHistory::plotParameters()
{
    // One series per calibration set entry, in the order the entries first moved.
    std::map<int, QCPGraph*> graphs;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    int update = 0;
    for (const HistoryUpdate& recorded : mHistory.updates()) {
        ++update;
        for (const ParameterValue& parameter : recorded.parameters) {
            QCPGraph*& graph = graphs[parameter.entry];
            if (!graph) {
                const std::size_t look = graphs.size() - 1;
                graph = mChart->addGraph(mParameterRect->axis(QCPAxis::atBottom), mParameterRect->axis(QCPAxis::atLeft));
                graph->setPen(QPen(colourOf(look), 1.5));
                graph->setScatterStyle(pointsOf(look));
                graph->setName(QString::fromStdString(ParamArray[parameter.paramIndex].symbol));
                graph->addToLegend(mChart->legend);
            }
            graph->addData(update, parameter.value);
            lowest = std::min(lowest, parameter.value);
            highest = std::max(highest, parameter.value);
        }
    }
    mParameterRect->axis(QCPAxis::atBottom)->setRange(0, std::max(update, 1) + 1);
    mParameterRect->axis(QCPAxis::atLeft)->setRange(paddedRange(lowest, highest));
}

void TFmCalHistory::plotComparisons()
{
    std::map<int, QCPGraph*> passes;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const HistoryComparison& comparison : mHistory.comparisons()) {
        if (comparison.treatment != mTreatment)
            continue;
        QCPGraph*& graph = passes[comparison.pass];
        if (!graph) {
            const std::size_t look = passes.size() - 1;
            graph = mChart->addGraph(mComparisonRect->axis(QCPAxis::atBottom), mComparisonRect->axis(QCPAxis::atLeft));
            graph->setLineStyle(QCPGraph::lsNone);
            graph->setScatterStyle(pointsOf(look));
            graph->setName(QString("Pass %1").arg(comparison.pass));
            graph->addToLegend(mComparisonLegend);
        }
        for (const StateComparison& state : comparison.states) {
            graph->addData(state.measured, state.simulated);
            lowest = std::min({lowest, state.measured, state.simulated});
            highest = std::max({highest, state.measured, state.simulated});
        }
    }
    const QCPRange range = paddedRange(lowest, highest);
    // Where simulated equals measured: the closer the points lie to it, the better the fit.
    QCPGraph* identity =
        mChart->addGraph(mComparisonRect->axis(QCPAxis::atBottom), mComparisonRect->axis(QCPAxis::atLeft));
    identity->setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    identity->setName("1:1");
    identity->addData(range.lower, range.lower);
    identity->addData(range.upper, range.upper);
    identity->addToLegend(mComparisonLegend);
    mComparisonRect->axis(QCPAxis::atBottom)->setRange(range);
    mComparisonRect->axis(QCPAxis::atLeft)->setRange(range);
}

// --- commands

void TFmCalHistory::MIPrintChartClick()
{
    printChartAsked(*mChart, mDialogs, windowTitle());
}

void TFmCalHistory::MISaveChartAsClick()
{
    saveChartAsked(*mChart, mDialogs);
}

void TFmCalHistory::MIExportHistoryClick()
{
    const auto chosen = mDialogs.chooseFile(kExportHistory, {});
    if (!chosen)
        return;
    runReportingErrors([this, &chosen] { writeFileAtomically(chosen->toStdString(), mHistory.csvText()); });
}

} // namespace kestrin
