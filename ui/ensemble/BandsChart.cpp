// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of a series' bands.
#include "ui/ensemble/BandsChart.h"

#include "ensemble/Measure.h"
#include "model/stypes.h"
#include "ui/display/AxisTicker.h"
#include "ui/ensemble/EnsembleChartLook.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrin {

namespace {

// Draws one series of an ensemble as five quantile curves, two of which fill down to a partner to
// form the shaded bands, with a dashed base run and picked members over them. The constructor
// makes the five curves, the base graph and the waiting note once; later calls only replace their
// data, while picked members are deleted and made anew each time. showBands keeps the bands'
// times, which setPickedMembers needs because its members come without times, so the bands have to
// be set first. Each setter of data ends in rescale, which fits both axes to all graphs and
// replots.
const QColor kBandColour(0, 128, 192);
// Members picked from the table, in turn.
const std::array<QColor, 6> kPickedColours = {{QColor(255, 0, 0), QColor(0, 128, 0), QColor(128, 0, 64),
                                               QColor(255, 128, 0), QColor(128, 128, 0), QColor(160, 0, 160)}};

// Pairs the two vectors up to the shorter one's end and skips values that are not finite, so a
// line runs straight across such a gap: times 0, 1, 2 with values 5, NaN, 7 give the points (0, 5)
// and (2, 7). The order is kept, and the callers tell the graph that the data is sorted, so the
// times must ascend.
QVector<QCPGraphData> pointsOf(const std::vector<double>& times, const std::vector<double>& values)
{
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(times.size()));
    for (std::size_t i = 0; i < std::min(times.size(), values.size()); ++i)
        if (std::isfinite(values[i]))
            points.push_back(QCPGraphData(times[i], values[i]));
    return points;
}

} // namespace

BandsChart::BandsChart(QWidget* parent) : QCustomPlot(parent)
{
    setObjectName("ChBands");
    mTitle = applyEnsembleChartLook(*this, "Bands");
    // Times are whole days as a rule: "100", not "100.0".
    xAxis->setTicker(QSharedPointer<AxisTicker>(new AxisTicker(AxisLabelFormat::UpToFiveDecimals)));
    // The legend goes below the plot, where it hides no curve.
    axisRect()->insetLayout()->take(legend);
    plotLayout()->addElement(plotLayout()->rowCount(), 0, legend);
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    // A stretch factor near 0 leaves the legend's row about its minimum height and gives the rest
    // to the plot.
    plotLayout()->setRowStretchFactor(plotLayout()->rowCount() - 1, 0.001);
    plotLayout()->simplify();
    const char* names[5] = {"q2.5", "q25", "median", "q75", "q97.5"};
    for (std::size_t q = 0; q < mQuantiles.size(); ++q) {
        QCPGraph* graph = addGraph();
        graph->setObjectName(names[q]);
        graph->setAdaptiveSampling(true);
        // The index follows the order of the names, lowest quantile first, and showBands fills the
        // graphs from bands.quantiles by the same index.
        mQuantiles[q] = graph;
    }
    // Each outer bound fills to its partner: the 95 % band light, the 50 % band darker.
    QColor light = kBandColour;
    light.setAlpha(50);
    QColor dark = kBandColour;
    dark.setAlpha(110);
    mQuantiles[0]->setPen(Qt::NoPen);
    mQuantiles[4]->setPen(Qt::NoPen);
    mQuantiles[4]->setBrush(light);
    // The fill belongs to the upper bound alone, so the pairs 4 with 0 and 3 with 1 must stay
    // together.
    mQuantiles[4]->setChannelFillGraph(mQuantiles[0]);
    mQuantiles[4]->setName("95 % of the members");
    mQuantiles[1]->setPen(Qt::NoPen);
    mQuantiles[3]->setPen(Qt::NoPen);
    mQuantiles[3]->setBrush(dark);
    mQuantiles[3]->setChannelFillGraph(mQuantiles[1]);
    mQuantiles[3]->setName("50 % of the members");
    mQuantiles[2]->setPen(QPen(kBandColour.darker(150), 2));
    mQuantiles[2]->setName("Median");
    // The lower bounds only serve as the far edge of a fill; the legend names each band once, by
    // its upper bound.
    for (std::size_t q : {0, 1})
        mQuantiles[q]->removeFromLegend();
    mBase = addGraph();
    mBase->setObjectName("base");
    mBase->setName("Base run");
    mBase->setPen(QPen(Qt::black, 1.5, Qt::DashLine));
    mBase->removeFromLegend();
    mWaiting = addWaitingNote(*this);
}

QCPGraph* BandsChart::graphNamed(const QString& name)
{
    return kestrin::graphNamed(*this, name);
}

void BandsChart::showWaiting(const QString& why)
{
    mWaiting->setText(why);
    mWaiting->setVisible(true);
    replot();
}

void BandsChart::showBands(const SeriesBands& bands, const std::string& symbol)
{
    const VariableLabel label = variableLabel(symbol);
    const QString name = QString::fromStdString(label.name == symbol ? symbol : symbol + ", " + label.name);
    const QString units = QString::fromStdString(label.units);
    const QString timeUnit = QString::fromStdString(ModelDef.timeunit);
    mWaiting->setVisible(false);
    // Kept for setPickedMembers. Members already picked are not moved to the new times; they have
    // to be set again.
    mTimes = bands.times;
    for (std::size_t q = 0; q < mQuantiles.size(); ++q)
        mQuantiles[q]->data()->set(pointsOf(bands.times, bands.quantiles[q]), true);
    mTitle->setText(QString("%1 over %2 members").arg(name).arg(bands.members));
    yAxis->setLabel(units.isEmpty() ? name : name + " (" + units + ")");
    xAxis->setLabel(timeUnit.isEmpty() ? "Time" : "Time (" + timeUnit + ")");
    rescale();
}

void BandsChart::setBaseRun(const std::vector<double>& times, const std::vector<double>& values, const QString& label)
{
    mBase->setName(label.isEmpty() ? QString("Base run") : label);
    mBase->data()->set(pointsOf(times, values), true);
    // An empty base run keeps its graph but loses its legend entry. Adding an entry that is
    // already there changes nothing, so repeated calls are harmless.
    if (mBase->data()->isEmpty())
        mBase->removeFromLegend();
    else
        mBase->addToLegend();
    rescale();
}

void BandsChart::setPickedMembers(const std::vector<std::pair<std::size_t, std::vector<double>>>& members)
{
    // removeGraph deletes the graph, so the pointers in mPicked dangle until the clear below;
    // nothing may use them in between.
    for (QCPGraph* picked : mPicked)
        removeGraph(picked);
    mPicked.clear();
    for (const auto& [member, values] : members) {
        QCPGraph* picked = addGraph();
        picked->setObjectName(QString("member %1").arg(member));
        picked->setName(QString("Member %1").arg(member));
        // mPicked still has the size from before this member, so the first takes colour 0 and the
        // seventh starts again with red.
        picked->setPen(QPen(kPickedColours[mPicked.size() % kPickedColours.size()], 1.2));
        picked->data()->set(pointsOf(mTimes, values), true);
        mPicked.push_back(picked);
    }
    rescale();
}

void BandsChart::rescale()
{
    // Both axes span what is drawn: a band's width is what the chart is for, so the left axis
    // does not reach down to 0 as the output display's does.
    bool any = false;
    QCPRange keys;
    QCPRange values;
    for (int i = 0; i < graphCount(); ++i) {
        // The flag comes back false for a graph without points, such as an unset base run, which
        // then must not pull the ranges towards 0.
        bool found = false;
        const QCPRange k = graph(i)->getKeyRange(found);
        if (!found)
            continue;
        const QCPRange v = graph(i)->getValueRange(found);
        keys = any ? QCPRange(std::min(keys.lower, k.lower), std::max(keys.upper, k.upper)) : k;
        values = any ? QCPRange(std::min(values.lower, v.lower), std::max(values.upper, v.upper)) : v;
        any = true;
    }
    // With no points at all the axes keep their ranges. A flat series gets a height of 1: values
    // all at 5 give 5 to 6, and with 5 % room the axis runs from 4.95 to 6.05.
    if (any) {
        const double lower = values.lower;
        const double upper = values.upper > lower ? values.upper : lower + 1;
        const double room = (upper - lower) * 0.05;
        xAxis->setRange(keys.lower, keys.upper > keys.lower ? keys.upper : keys.lower + 1);
        yAxis->setRange(lower - room, upper + room);
    }
    replot();
}

} // namespace kestrin
