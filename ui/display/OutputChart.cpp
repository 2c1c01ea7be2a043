// SPDX-License-Identifier: GPL-3.0-or-later
// The output display's chart.
#include "ui/display/OutputChart.h"

#include "files/OutputCells.h"
#include "ui/display/AxisTicker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

struct SeriesLook {
    QCPScatterStyle::ScatterShape shape;
    QColor colour;
};

// The ten point series, used in this order. The cross of the fourth stands upright, as a plus.
const std::array<SeriesLook, OutputChart::maxSeries> seriesLooks = {{
    {QCPScatterStyle::ssSquare, QColor(255, 0, 0)},
    {QCPScatterStyle::ssDisc, QColor(0, 128, 0)},
    {QCPScatterStyle::ssTriangle, QColor(0, 128, 192)},
    {QCPScatterStyle::ssPlus, QColor(0, 0, 255)},
    {QCPScatterStyle::ssTriangleInverted, QColor(128, 0, 64)},
    {QCPScatterStyle::ssTriangle, QColor(128, 255, 128)},
    {QCPScatterStyle::ssDisc, QColor(128, 255, 255)},
    {QCPScatterStyle::ssDiamond, QColor(128, 128, 0)},
    {QCPScatterStyle::ssSquare, QColor(255, 128, 0)},
    {QCPScatterStyle::ssTriangleInverted, QColor(128, 0, 64)},
}};

// A point 2 pixels each side of its centre.
constexpr double pointSize = 5.0;
// Kept runs show through the current one.
constexpr int keptAlpha = 70;
const std::array<Qt::PenStyle, 4> keptDashes = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
// The share of an automatic axis's span left free at each end, so no point sits on the frame.
constexpr double axisMargin = 0.03;
// Pixels between the legend and the window's right edge.
constexpr int sideMargin = 6;

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

QCPScatterStyle scatterStyle(const SeriesLook& look, int alpha)
{
    QColor colour = look.colour;
    colour.setAlpha(alpha);
    QPen pen(colour);
    pen.setWidthF(look.shape == QCPScatterStyle::ssPlus ? 1.5 : 1.0);
    return QCPScatterStyle(look.shape, pen, QBrush(colour), pointSize);
}

QCPRange withMargins(double lower, double upper, bool logarithmic)
{
    if (logarithmic) {
        const double factor = std::pow(upper / lower, axisMargin);
        return {lower / factor, upper * factor};
    }
    const double margin = (upper - lower) * axisMargin;
    return {lower - margin, upper + margin};
}

// The legend's entries; a legend in columns also counts its empty cells among its items.
std::vector<QCPAbstractLegendItem*> entriesOf(const QCPLegend& legend)
{
    std::vector<QCPAbstractLegendItem*> entries;
    for (int i = 0; i < legend.itemCount(); ++i) {
        if (QCPAbstractLegendItem* item = legend.item(i))
            entries.push_back(item);
    }
    return entries;
}

// "Time (days)": a column's name with its units, when it has any.
QString titleOf(const OutputCells& cells, std::size_t column)
{
    const QString name = qText(cells.name(column));
    const QString units = qText(cells.units(column));
    return units.isEmpty() ? name : name + " (" + units + ")";
}

} // namespace

OutputChart::OutputChart(const QString& title, QWidget* parent) : QCustomPlot(parent)
{
    setObjectName("ChOutput");
    setMinimumHeight(200);
    setNoAntialiasingOnDrag(true);
    setPlottingHint(QCP::phCacheLabels, true);
    // Thousands of small points draw in a fraction of the time without smoothing, and look
    // the same.
    setNotAntialiasedElements(QCP::aeScatters);

    QFont axisTitleFont = font();
    axisTitleFont.setBold(true);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTickLabelFont(font());
        axis->setLabelFont(axisTitleFont);
        axis->grid()->setPen(QPen(QColor(220, 220, 220), 0, Qt::DotLine));
    }
    mXTicker.reset(new AxisTicker(AxisLabelFormat::GroupedOneDecimal));
    mYTicker.reset(new AxisTicker(AxisLabelFormat::UpToFiveDecimals));
    mXLogTicker.reset(new LogAxisTicker(AxisLabelFormat::GroupedOneDecimal));
    mYLogTicker.reset(new LogAxisTicker(AxisLabelFormat::UpToFiveDecimals));
    xAxis->setTicker(mXTicker);
    yAxis->setTicker(mYTicker);
    xAxis->setLabel("Time");
    xAxis->setRange(0, 1);
    yAxis->setRange(0, 1);
    // A frame round the plot, as the axes on the top and right close it.
    for (QCPAxis* axis : {xAxis2, yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
    addLayer("kept", layer("main"), QCustomPlot::limBelow);
    buildSeries();

    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, new QCPTextElement(this, title, titleFont));
    mSide = new QCPLayoutGrid;
    plotLayout()->addElement(1, 1, mSide);
    plotLayout()->setColumnStretchFactor(1, 0.001);
    // The legend's frame keeps clear of the window's edge.
    mSide->setMargins(QMargins(0, 0, sideMargin, 0));
    mCorner = new QCPLayoutElement(this);
    mSide->addElement(0, 0, legend);
    mSide->addElement(1, 0, mCorner);
    mSide->setRowStretchFactor(0, 0.001);
    legend->setFont(font());
    legend->setBorderPen(QPen(QColor(160, 160, 160)));
    legend->setIconSize(16, 10);
    legend->setVisible(false);
}

void OutputChart::buildSeries()
{
    for (int i = 0; i < maxSeries; ++i) {
        QCPGraph* graph = addGraph();
        const SeriesLook& look = seriesLooks[static_cast<std::size_t>(i)];
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(scatterStyle(look, 255));
        graph->setPen(graph->scatterStyle().pen());
        graph->setVisible(false);
        graph->removeFromLegend();
        mGraphs[static_cast<std::size_t>(i)] = graph;
    }
}

// --- plotting

std::optional<std::string> OutputChart::plot(const OutputCells& cells, const std::string& xSeries,
                                             const std::vector<std::string>& series, PlotAs plotAs)
{
    for (QCPGraph* graph : mGraphs) {
        graph->data()->clear();
        graph->setVisible(false);
        graph->removeFromLegend();
    }
    const int xColumn = cells.columnOf(xSeries);
    xAxis->setLabel(xColumn >= 0 ? titleOf(cells, static_cast<std::size_t>(xColumn)) : QString());

    // Every series shares the independent values: read once, not once per series.
    std::vector<double> xValues;
    if (xColumn >= 0) {
        xValues.reserve(cells.recordCount());
        for (std::size_t record = 0; record < cells.recordCount(); ++record)
            xValues.push_back(cells.shownValue(record, static_cast<std::size_t>(xColumn)));
    }
    const std::size_t count = std::min<std::size_t>(series.size(), maxSeries);
    for (std::size_t i = 0; i < count; ++i)
        mGraphs[i]->setVisible(true);
    std::optional<std::string> invalid;
    QString units;
    bool sameUnits = true;
    for (std::size_t i = 0; i < count; ++i) {
        const int yColumn = cells.columnOf(series[i]);
        if (!plotOne(static_cast<int>(i), cells, yColumn, xValues, plotAs)) {
            invalid = series[i];
            break;
        }
        const QString seriesUnits = qText(cells.units(static_cast<std::size_t>(yColumn)));
        sameUnits = sameUnits && (i == 0 || seriesUnits == units);
        units = seriesUnits;
    }
    // The left axis names the units when every series shares them, as their values do.
    const bool plainValues = plotAs != PlotAs::RelativeChange;
    yAxis->setLabel(count > 0 && sameUnits && plainValues ? units : QString());
    showLegendWhenUsed();
    applyAxisScale(false, true, 0, 0, 0);
    applyAxisScale(true, true, 0, 0, 0);
    replot(); // once, for both axes
    return invalid;
}

bool OutputChart::plotOne(int index, const OutputCells& cells, int yColumn, const std::vector<double>& xValues,
                          PlotAs plotAs)
{
    QCPGraph* graph = mGraphs[static_cast<std::size_t>(index)];
    const std::size_t records = cells.recordCount();
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(records));
    bool valid = xValues.size() == records && yColumn >= 0;
    const auto y = static_cast<std::size_t>(yColumn);
    const double y0 = valid && records > 0 ? cells.shownValue(0, y) : 0.0;
    for (std::size_t record = 0; valid && record < records; ++record) {
        double value = cells.shownValue(record, y);
        if (plotAs == PlotAs::RelativeChange) {
            // A first value of 0 leaves nothing to compare with.
            valid = y0 != 0.0;
            value /= y0;
        } else if (plotAs == PlotAs::CumulativeChange) {
            value -= y0;
        }
        valid = valid && std::isfinite(value);
        if (valid)
            points.push_back(QCPGraphData(xValues[record], value));
    }
    const bool sorted = std::is_sorted(points.cbegin(), points.cend(), qcpLessThanSortKey<QCPGraphData>);
    graph->data()->set(points, sorted);
    if (valid) {
        graph->setName(qText(cells.name(y)));
        graph->addToLegend();
    }
    return valid;
}

void OutputChart::reserveCorner(QSize size)
{
    // On the corner, not on the side: a minimum set on the side would also cap the legend's
    // width there, and cut its longer names.
    mCorner->setMinimumSize(size.width() - sideMargin, size.height());
}

void OutputChart::updateLayout()
{
    QCustomPlot::updateLayout();
    // The height left for the legend is known once the layout is done; a legend that then
    // needs other columns changes the side's width, so the layout is done again.
    if (fitLegendAboveCorner())
        QCustomPlot::updateLayout();
}

bool OutputChart::fitLegendAboveCorner()
{
    const std::vector<QCPAbstractLegendItem*> items = entriesOf(*legend);
    int wrap = 0;
    if (!items.empty()) {
        const int itemHeight = items.front()->minimumOuterSizeHint().height() + legend->rowSpacing();
        const QMargins margins = legend->margins();
        const int room = mSide->rect().height() - mCorner->minimumSize().height() - margins.top() - margins.bottom()
                         + legend->rowSpacing();
        const int rows = std::max(1, room / std::max(1, itemHeight));
        wrap = static_cast<int>(items.size()) > rows ? rows : 0;
    }
    if (wrap == legend->wrap())
        return false;
    legend->setWrap(wrap);
    legend->setFillOrder(QCPLayoutGrid::foRowsFirst, true);
    return true;
}

void OutputChart::showLegendWhenUsed()
{
    // An empty frame would stand where nothing is plotted.
    legend->setVisible(!entriesOf(*legend).empty());
}

// --- kept runs

int OutputChart::keepCurrentRun(const QString& label)
{
    // Reruns from the chart write the same file again: a number tells their kept runs apart.
    const auto earlier = std::count_if(mKeptRuns.cbegin(), mKeptRuns.cend(),
                                       [&label](const KeptRun& run) { return run.fileLabel == label; });
    KeptRun run;
    run.fileLabel = label;
    run.numberedLabel = earlier == 0 ? label : QString("%1 #%2").arg(label).arg(earlier + 1);
    // Each kept run has its own dash, so runs kept one after another stay apart.
    const Qt::PenStyle dash = keptDashes[mKeptRuns.size() % keptDashes.size()];
    for (std::size_t i = 0; i < mGraphs.size(); ++i) {
        const QCPGraph* current = mGraphs[i];
        if (!current->visible() || current->data()->isEmpty())
            continue;
        QCPGraph* kept = addGraph();
        kept->setLayer("kept");
        kept->setLineStyle(QCPGraph::lsLine);
        kept->setScatterStyle(scatterStyle(seriesLooks[i], keptAlpha));
        QPen pen = kept->scatterStyle().pen();
        pen.setStyle(dash);
        kept->setPen(pen);
        kept->data()->set(*current->data());
        run.graphs.push_back(kept);
        run.seriesNames.push_back(current->name());
        mKept.push_back(kept);
    }
    if (run.graphs.empty())
        return -1;
    mKeptRuns.push_back(std::move(run));
    const int index = static_cast<int>(mKeptRuns.size()) - 1;
    setKeptRunLabel(index, {});
    showLegendWhenUsed();
    replot();
    return index;
}

void OutputChart::setKeptRunLabel(int run, const QString& label)
{
    KeptRun& kept = mKeptRuns.at(static_cast<std::size_t>(run));
    const QString shown = label.isEmpty() ? kept.numberedLabel : label;
    for (std::size_t i = 0; i < kept.graphs.size(); ++i)
        kept.graphs[i]->setName(kept.seriesNames[i] + " (" + shown + ")");
}

void OutputChart::clearKeptRuns()
{
    for (QCPGraph* kept : mKept)
        removeGraph(kept);
    mKept.clear();
    mKeptRuns.clear();
    showLegendWhenUsed();
    replot();
}

// --- axes

void OutputChart::setAxisScale(bool independent, bool automatic, double minimum, double maximum, double increment)
{
    applyAxisScale(independent, automatic, minimum, maximum, increment);
    replot();
}

void OutputChart::applyAxisScale(bool independent, bool automatic, double minimum, double maximum, double increment)
{
    QCPAxis* axis = independent ? xAxis : yAxis;
    AxisTicker& ticker = independent ? *mXTicker : *mYTicker;
    if (automatic) {
        ticker.setIncrement(0);
        if (independent) {
            mXAutomatic = true;
            scaleIndependentAxis();
        } else {
            // Automatic for the moment of fixing a range that starts from 0.
            mYAutomatic = true;
            scaleDependentAxis();
            mYAutomatic = false;
        }
    } else {
        (independent ? mXAutomatic : mYAutomatic) = false;
        ticker.setIncrement(increment);
        axis->setRange(minimum, maximum);
    }
}

void OutputChart::scaleIndependentAxis()
{
    bool found = false;
    const bool logarithmic = xAxis->scaleType() == QCPAxis::stLogarithmic;
    const QCP::SignDomain domain = logarithmic ? QCP::sdPositive : QCP::sdBoth;
    QCPRange range;
    for (int i = 0; i < graphCount(); ++i) {
        if (!graph(i)->visible())
            continue;
        bool foundHere = false;
        const QCPRange keys = graph(i)->getKeyRange(foundHere, domain);
        if (!foundHere)
            continue;
        range = found ? QCPRange(std::min(range.lower, keys.lower), std::max(range.upper, keys.upper)) : keys;
        found = true;
    }
    if (!found)
        return; // nothing plotted: the axis keeps its range
    if (range.upper <= range.lower)
        range = logarithmic ? QCPRange(range.lower / 2, range.upper * 2) : QCPRange(range.lower - 1, range.upper + 1);
    xAxis->setRange(withMargins(range.lower, range.upper, logarithmic));
}

void OutputChart::scaleDependentAxis()
{
    const bool logarithmic = yAxis->scaleType() == QCPAxis::stLogarithmic;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    double lowestPositive = lowest;
    for (int i = 0; i < graphCount(); ++i) {
        if (!graph(i)->visible())
            continue;
        for (const QCPGraphData& point : *graph(i)->data()) {
            lowest = std::min(lowest, point.value);
            highest = std::max(highest, point.value);
            if (point.value > 0)
                lowestPositive = std::min(lowestPositive, point.value);
        }
    }
    if (!std::isfinite(lowest))
        return; // nothing plotted: the axis keeps its range
    // The axis starts from 0, so sizes compare at a glance; a logarithmic one cannot.
    double lower = std::min(0.0, lowest);
    if (logarithmic)
        lower = std::isfinite(lowestPositive) ? lowestPositive : 1.0;
    double upper = highest;
    if (upper <= lower)
        upper = lower + (lower == 0.0 ? 1.0 : std::abs(lower) * 0.1);
    yAxis->setRange(withMargins(lower, upper, logarithmic));
}

void OutputChart::setAxisLogarithmic(bool independent, bool on)
{
    QCPAxis* axis = independent ? xAxis : yAxis;
    axis->setScaleType(on ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (independent)
        axis->setTicker(on ? QSharedPointer<QCPAxisTicker>(mXLogTicker) : QSharedPointer<QCPAxisTicker>(mXTicker));
    else
        axis->setTicker(on ? QSharedPointer<QCPAxisTicker>(mYLogTicker) : QSharedPointer<QCPAxisTicker>(mYTicker));
    if (on && axis->range().lower <= 0) {
        // A logarithmic axis cannot reach 0: it starts at the lowest positive value shown.
        if (independent)
            scaleIndependentAxis();
        else
            scaleDependentAxis();
    }
    replot();
}

OutputChart::AxisSettings OutputChart::axisSettings(bool independent)
{
    QCPAxis* axis = independent ? xAxis : yAxis;
    if (independent && mXAutomatic)
        scaleIndependentAxis();
    AxisSettings settings;
    settings.logarithmic = axis->scaleType() == QCPAxis::stLogarithmic;
    settings.automatic = independent ? mXAutomatic : mYAutomatic;
    settings.minimum = axis->range().lower;
    settings.maximum = axis->range().upper;
    settings.increment = (independent ? mXTicker : mYTicker)->increment();
    return settings;
}

} // namespace kestrin
