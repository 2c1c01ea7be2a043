// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration history window.
#include "ui/calibrator/TFmCalHistory.h"

#include "files/AtomicFile.h"
#include "model/stypes.h"
#include "ui/calibrator/CalibratorChartAxes.h"
#include "ui/display/ChartFileCommands.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/MenuItems.h"
#include "ui/shared/NumberText.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPoint>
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
// Both tables are indexed modulo their length, and since the 5 shapes divide evenly into the 10
// colours, a colour and shape pair repeats after ten series: series 3 and 8 share a shape but
// differ in colour, while series 10 looks the same as series 0.
const std::array<QCPScatterStyle::ScatterShape, 5> seriesShapes = {
    {QCPScatterStyle::ssSquare, QCPScatterStyle::ssDisc, QCPScatterStyle::ssTriangle, QCPScatterStyle::ssDiamond,
     QCPScatterStyle::ssTriangleInverted}};

QColor colourOf(std::size_t i)
{
    return seriesColours[i % seriesColours.size()];
}

// Takes the same index as colourOf, so a series' points match the colour of its line.
QCPScatterStyle pointsOf(std::size_t i)
{
    const QColor colour = colourOf(i);
    return QCPScatterStyle(seriesShapes[i % seriesShapes.size()], QPen(colour), QBrush(colour), 6.0);
}

const FileDialogSetup kExportHistory{
    FileDialogSetup::Mode::Save, "Export History As CSV", "csv", {"CSV Files (*.csv)", "All Files (*)"}};

} // namespace

TFmCalHistory::TFmCalHistory(DialogService& dialogs, QWidget* parent) : QDialog(parent), mDialogs(dialogs)
{
    setObjectName("TFmCalHistory");
    setWindowTitle("Calibration History");
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);
    resize(900, 760);

    mCbComparison = new QComboBox(this);
    mCbComparison->setObjectName("CbComparison");
    mCbComparison->setMinimumWidth(160);
    mLblStatus = new QLabel("No calibration run yet.", this);
    mLblStatus->setObjectName("LblStatus");
    auto* comparisonLabel = new QLabel("&Compare", this);
    comparisonLabel->setBuddy(mCbComparison);
    // Qt sends activated when the user picks an item, not when code sets the index, so
    // refreshComparisons can reselect an item without coming back here and starting another
    // redraw. Each item's data is a QPoint with the treatment as x and the index into StateArray
    // as y.
    connect(mCbComparison, &QComboBox::activated, this, [this](int index) {
        const QPoint shown = mCbComparison->itemData(index).toPoint();
        showComparison(shown.x(), shown.y());
    });

    buildChart();
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(8, 4, 8, 4);
    controls->addWidget(mLblStatus, 1);
    controls->addWidget(comparisonLabel);
    controls->addWidget(mCbComparison);
    // Built on this window, it becomes what layout() returns. buildMenu calls layout(), so it has
    // to run after this line.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu(); // the menu bar goes into the layout
    layout->addLayout(controls);
    layout->addWidget(mChart, 1);
}

// Lays the plot out as a grid: the title in row 0, the parameter plot in row 1 and the comparison
// plot in row 2, with the two legends in column 1 beside their plots. It must run before the
// constructor adds mChart to the window's layout, as the chart is created here.
void TFmCalHistory::buildChart()
{
    mChart = new QCustomPlot(this);
    mChart->setObjectName("ChHistory");
    mChart->setMinimumHeight(300);
    // With two legends, each graph has to be put into the right one by hand. Left on, this would
    // put the comparison graphs into the main legend as well.
    mChart->setAutoAddPlottableToLegend(false);

    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    QCPLayoutGrid* layout = mChart->plotLayout();
    mParameterRect = mChart->axisRect();
    // The plot starts with its own axis rect in row 0; the new row pushes that rect down to row 1
    // and frees the top for the title.
    layout->insertRow(0);
    layout->addElement(0, 0, new QCPTextElement(mChart, "Calibration history", titleFont));
    mComparisonRect = new QCPAxisRect(mChart);
    layout->addElement(2, 0, mComparisonRect);
    // Each parameter relative to its start, so that one near 12 and one near 40,000 both show
    // how they move.
    labelAxes(mParameterRect, "Update", "Parameter value / start value", font());
    // Updates are counted: whole numbers only.
    QSharedPointer<QCPAxisTickerFixed> counted(new QCPAxisTickerFixed);
    // When a step of 1 would crowd the axis, ssMultiples widens it to a whole multiple of 1, so no
    // tick falls between two updates.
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
    // The legend shares its cell with an empty element below it. The tiny stretch factor holds the
    // legend's row to the height it needs, and the empty element takes the rest, which keeps the
    // legend at the top.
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
    // A layer is looked up by name in the parent plot, which a legend created without one gets on
    // joining the layout, so this has to follow placeLegend.
    mComparisonLegend->setLayer("legend");
    // Keeps the legend column as narrow as its content allows, leaving the width to the plots.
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
    QMenu* window = bar->addMenu("&Window");
    addMenuItem(this, window, "&Export History As CSV...", "MIExportHistory", [this] { MIExportHistoryClick(); });
    window->addSeparator();
    addMenuItem(this, window, "&Close", "MIClose", [this] { close(); });
    QMenu* chart = bar->addMenu("&Chart");
    addMenuItem(this, chart, "&Print", "MIPrintChart", [this] { MIPrintChartClick(); });
    addMenuItem(this, chart, "Save Chart &As...", "MISaveChartAs", [this] { MISaveChartAsClick(); });
}

void TFmCalHistory::startRun(const CalibrationSet& set)
{
    // The charts compare the states the set calibrates against, not every measured one.
    std::set<std::pair<int, int>> calibrated;
    std::map<int, double> startValues;
    // Entries count from 1. Two entries that fit different parameters to the same treatment and
    // state give one compared pair, but each keeps its own start value, since those are keyed by
    // entry. The start values are read from ParamArray now, so this must be called before the run
    // changes them.
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& entry = set.CalSet[e];
        if (!entry.Valid)
            continue;
        calibrated.emplace(entry.Treatment, entry.StateIndex);
        startValues[e] = ParamArray[entry.ParamIndex].value;
    }
    mHistory.clear(std::move(calibrated), std::move(startValues));
    // Treatment 0 means that nothing is chosen yet, which lets segmentCompared pick the first
    // state reported.
    mTreatment = 0;
    mState = 0;
    mLblStatus->setText("Calibrating: pass 1.");
    // Pass 0 stands for no pass completed, so parametersUpdated leaves the largest change out of
    // its text until passEnded has been called.
    mLastPass = 0;
    redraw();
}

void TFmCalHistory::segmentCompared(const SegmentComparison& comparison)
{
    mHistory.segmentCompared(comparison);
    // Taken as the comparison just recorded, so it must be read after the call above. If it holds
    // no states, the choice waits for a later report; once a choice is made, later reports leave
    // it alone.
    const std::vector<StateComparison>& kept = mHistory.comparisons().back().states;
    if (mTreatment == 0 && !kept.empty()) {
        mTreatment = comparison.treatment;
        mState = kept.front().stateIndex;
    }
    redraw();
}

void TFmCalHistory::parametersUpdated(const ParameterUpdate& update)
{
    mHistory.parametersUpdated(update);
    // The count is of the whole list of updates that plotParameters draws. If pass 2 ended with a
    // largest change of 0.0123, the text during pass 3 goes on with "Largest change in pass 2:
    // 1.23 %."
    QString status = QString("Pass %1: %2 updates.").arg(mHistory.currentPass()).arg(mHistory.updates().size());
    if (mLastPass > 0)
        status += QString(" Largest change in pass %1: %2 %.").arg(mLastPass).arg(mLastMaxChange * 100, 0, 'g', 6);
    mLblStatus->setText(status);
    redraw();
}

void TFmCalHistory::passEnded(const PassSummary& summary)
{
    mHistory.passEnded(summary);
    // Kept because the next parametersUpdated replaces the text set below and repeats these
    // figures. The charts use neither value, so nothing is redrawn here.
    mLastPass = summary.pass;
    mLastMaxChange = summary.maxChange;
    mLblStatus->setText(QString("Pass %1 ended: largest relative change %2 %.")
                            .arg(summary.pass)
                            .arg(summary.maxChange * 100, 0, 'g', 6));
}

// Changes the status line alone; the history and the charts keep what was recorded up to the
// break.
void TFmCalHistory::runBrokenOff(bool cancelled)
{
    const QString status = cancelled ? "Calibration cancelled in pass %1." : "Calibration ended by an error in pass %1.";
    mLblStatus->setText(status.arg(mHistory.currentPass()));
}

void TFmCalHistory::showEvent(QShowEvent* event)
{
    // Qt marks a widget visible before it sends the show event, so the visibility test in redraw
    // passes here.
    QDialog::showEvent(event);
    redraw();
}

void TFmCalHistory::showComparison(int treatment, int stateIndex)
{
    mTreatment = treatment;
    mState = stateIndex;
    redraw();
}

// Rebuilds every graph from the history each time instead of adding to those on the chart. A new
// choice of state, a new run and reports that came in while the window was hidden therefore all
// take the same path.
void TFmCalHistory::redraw()
{
    // While hidden nothing is drawn; showing the window draws what was recorded.
    if (!isVisible())
        return;
    refreshComparisons();
    // Removing a graph takes it out of the main legend only; the comparison legend's items
    // would outlive their graphs.
    mComparisonLegend->clearItems();
    mChart->clearGraphs();
    plotParameters();
    plotComparisons();
    // Drawn when the run lets the windows handle their events, once for all reports since.
    mChart->replot(QCustomPlot::rpQueuedReplot);
}

void TFmCalHistory::refreshComparisons()
{
    const std::vector<std::pair<int, int>> compared = mHistory.comparedStates();
    const QPoint shown(mTreatment, mState);
    // Skips refilling the list on each report. The count notices added pairs; the search notices a
    // new run, because startRun sets the choice to (0, 0), and unless an item carries that pair
    // the list is refilled even when the new run compares as many pairs as the last.
    if (mCbComparison->count() == static_cast<int>(compared.size()) && mCbComparison->findData(shown) >= 0)
        return;
    const QSignalBlocker quiet(mCbComparison);
    mCbComparison->clear();
    for (const auto& [treatment, state] : compared)
        mCbComparison->addItem(QString("Treatment %1: %2").arg(treatment).arg(QString::fromStdString(StateArray[state].symbol)),
                               QPoint(treatment, state));
    // Adding the first item to an empty box selects it by itself, so the choice has to be set
    // explicitly. When the pair is not in the list, findData gives -1 and the box shows no
    // selection.
    mCbComparison->setCurrentIndex(mCbComparison->findData(shown));
}

void TFmCalHistory::plotParameters()
{
    // One series per calibration set entry, in the order the entries first moved, each starting
    // at 1 (its start value) before the first update.
    std::map<int, QCPGraph*> graphs;
    // Starting both limits at 1 keeps the start level in view: ratios from 1.2 to 1.5 still give a
    // span from 1.0 to 1.5 before padding.
    double lowest = 1.0;
    double highest = 1.0;
    int update = 0;
    for (const HistoryUpdate& recorded : mHistory.updates()) {
        ++update;
        for (const ParameterValue& parameter : recorded.parameters) {
            const double start = mHistory.startValue(parameter.entry);
            // Looking up a new entry inserts a null pointer, and the reference lets the graph made
            // below be stored in the map. The map has already grown by then, so the third entry to
            // appear finds size 3 and takes look 2.
            QCPGraph*& graph = graphs[parameter.entry];
            if (!graph) {
                const std::size_t look = graphs.size() - 1;
                graph = mChart->addGraph(mParameterRect->axis(QCPAxis::atBottom), mParameterRect->axis(QCPAxis::atLeft));
                graph->setPen(QPen(colourOf(look), 1.5));
                graph->setScatterStyle(pointsOf(look));
                const QString symbol = QString::fromStdString(ParamArray[parameter.paramIndex].symbol);
                // A parameter starting at 0 has no ratio: it is drawn as its value.
                graph->setName(start != 0.0 ? QString("%1 (start %2)").arg(symbol, g15Text(start))
                                            : QString("%1 (start 0, drawn as its value)").arg(symbol));
                graph->addToLegend(mChart->legend);
                graph->addData(0, start != 0.0 ? 1.0 : 0.0);
            }
            // A parameter that started at 40,000 and now stands at 42,000 is drawn at 1.05; one
            // that started at 0 and now stands at 0.3 is drawn at 0.3.
            const double shown = start != 0.0 ? parameter.value / start : parameter.value;
            graph->addData(update, shown);
            lowest = std::min(lowest, shown);
            highest = std::max(highest, shown);
        }
    }
    // Leaves one free step after the last update: 5 updates give 0 to 6, and none give 0 to 2.
    mParameterRect->axis(QCPAxis::atBottom)->setRange(0, std::max(update, 1) + 1);
    mParameterRect->axis(QCPAxis::atLeft)->setRange(paddedRange(lowest, highest));
}

namespace {

// Passes are coloured on one scale, from the first (blue) to the last (red).
QColor passColour(int pass, int lastPass)
{
    // Pass 3 of 5 lies at 2 / 4 = 0.5, giving about (130, 75, 130). A single pass would divide by
    // zero, so it takes the first colour. As the last pass moves on, the earlier passes shift
    // towards blue, which works because redraw recolours them all.
    const double along = lastPass > 1 ? double(pass - 1) / (lastPass - 1) : 0.0;
    const QColor first(40, 110, 220);
    const QColor last(220, 40, 40);
    return QColor::fromRgbF(first.redF() + along * (last.redF() - first.redF()),
                            first.greenF() + along * (last.greenF() - first.greenF()),
                            first.blueF() + along * (last.blueF() - first.blueF()));
}

// The passes the legend names: all of a few, else the first, the last and three between, so
// that the legend never grows with the run.
std::set<int> passesNamed(const std::vector<int>& passes)
{
    constexpr std::size_t kMostNamed = 5;
    if (passes.size() <= kMostNamed)
        return {passes.begin(), passes.end()};
    std::set<int> named;
    // Multiplying before dividing makes the last index land exactly on the last pass. For passes 1
    // to 12 the indices are 0, 2, 5, 8 and 11, naming passes 1, 3, 6, 9 and 12. With more than
    // five passes the step exceeds 1, so the five indices always differ.
    for (std::size_t k = 0; k < kMostNamed; ++k)
        named.insert(passes[k * (passes.size() - 1) / (kMostNamed - 1)]);
    return named;
}

} // namespace

void TFmCalHistory::plotComparisons()
{
    // The map keeps the passes in ascending order, which passesNamed and the use of passes.back()
    // as the last pass both depend on.
    std::map<int, std::vector<std::pair<double, double>>> byPass; // measured, simulated
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const HistoryComparison& comparison : mHistory.comparisons()) {
        if (comparison.treatment != mTreatment)
            continue;
        for (const StateComparison& state : comparison.states) {
            if (state.stateIndex != mState)
                continue;
            byPass[comparison.pass].emplace_back(state.measured, state.simulated);
            // Measured and simulated values share one span, so both axes get the same range and
            // the 1:1 line runs from corner to corner. If nothing matches the choice, the limits
            // reach paddedRange still infinite, with lowest above highest.
            lowest = std::min({lowest, state.measured, state.simulated});
            highest = std::max({highest, state.measured, state.simulated});
        }
    }
    std::vector<int> passes;
    for (const auto& [pass, points] : byPass)
        passes.push_back(pass);
    const std::set<int> named = passesNamed(passes);
    const int lastPass = passes.empty() ? 1 : passes.back();
    for (const auto& [pass, points] : byPass) {
        QCPGraph* graph =
            mChart->addGraph(mComparisonRect->axis(QCPAxis::atBottom), mComparisonRect->axis(QCPAxis::atLeft));
        const QColor colour = passColour(pass, lastPass);
        // QCPGraph sorts its data by key, so a line would join the points by measured value and
        // suggest a sequence that is not there.
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(colour), QBrush(colour), 6.0));
        graph->setName(QString("Pass %1").arg(pass));
        for (const auto& [measured, simulated] : points)
            graph->addData(measured, simulated);
        // A pass left out of the legend is still drawn; its colour places it between the named
        // ones.
        if (named.contains(pass))
            graph->addToLegend(mComparisonLegend);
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
    // The axes name the state compared.
    QString measured = "Measured";
    QString simulated = "Simulated";
    // State indices run from 1 to numstate. While nothing is chosen mState is 0, and the axes keep
    // the plain captions.
    if (mState >= 1 && mState <= ModelDef.numstate) {
        const Tstatevariable& shown = StateArray[mState];
        const QString symbol = QString::fromStdString(shown.symbol);
        // The call with three texts fills %1 to %3 together, and the treatment number then takes
        // the remaining %4.
        measured = QString("Measured %1: %2 (%3), treatment %4")
                       .arg(symbol, QString::fromStdString(shown.name), QString::fromStdString(shown.units))
                       .arg(mTreatment);
        simulated = "Simulated " + symbol;
    }
    mComparisonRect->axis(QCPAxis::atBottom)->setLabel(measured);
    mComparisonRect->axis(QCPAxis::atLeft)->setLabel(simulated);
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
    // An empty result means that no file was chosen, and nothing is written.
    const auto chosen = mDialogs.chooseFile(kExportHistory, {});
    if (!chosen)
        return;
    // The text comes from the history, not from the chart, so the state chosen for the lower plot
    // does not limit what is exported. A failure in building or writing it is reported to the user
    // by the wrapper.
    runReportingErrors([this, &chosen] { writeFileAtomically(chosen->toStdString(), mHistory.csvText()); });
}

} // namespace kestrin
