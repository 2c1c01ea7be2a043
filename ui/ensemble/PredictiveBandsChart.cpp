// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of a series' posterior predictive bands.
#include "ui/ensemble/PredictiveBandsChart.h"

#include "ensemble/Measure.h"
#include "model/stypes.h"
#include "ui/ensemble/EnsembleChartLook.h"

#include <cmath>

namespace kestrin {

namespace {

// Draws one measured series as shaded bands, a median line and measured points in a single panel.
// showSeries rebuilds the chart each time: it gets the panel and legend from makePanels, adds edge
// graphs without a line, fills between them in pairs, and then fits the axes to all that was
// added. pointsOf turns the numbers into graph points. Until the first showSeries the chart holds
// only a waiting text.
const QColor kBandColour(0, 128, 192);

// Pairs times with values up to the shorter list and leaves out values that are not finite, so the
// line joins their neighbours: times 1, 2, 3 with values 5, NaN, 7 give (1, 5) and (3, 7).
QVector<QCPGraphData> pointsOf(const std::vector<double>& times, const std::vector<double>& values)
{
    QVector<QCPGraphData> points;
    for (std::size_t i = 0; i < std::min(times.size(), values.size()); ++i)
        if (std::isfinite(values[i]))
            points.push_back(QCPGraphData(times[i], values[i]));
    return points;
}

} // namespace

QString predictiveSeriesTitle(const PredictiveSeries& series)
{
    const VariableLabel label = variableLabel(series.state);
    QString title = QString::fromStdString(series.state);
    if (label.name != series.state)
        title += ", " + QString::fromStdString(label.name);
    return title + ", treatment " + QString::fromStdString(series.treatment);
}

PredictiveBandsChart::PredictiveBandsChart(QWidget* parent) : PanelChart(parent)
{
    setObjectName("ChPredictive");
    showWaiting("Predictive bands", "Run analyse to draw the predictive bands");
}

QCPGraph* PredictiveBandsChart::graphNamed(const QString& name) const
{
    // Qualified, since the plain name would find this method again.
    return kestrin::graphNamed(*this, name);
}

void PredictiveBandsChart::showSeries(const PredictiveBands& bands, std::size_t index)
{
    const PredictiveSeries& series = bands.series[index];
    makePanels(QString("%1 over %2 posterior draws").arg(predictiveSeriesTitle(series)).arg(bands.draws), 1, 1, true);
    QCPAxisRect* plot = panel(0);
    const auto band = [&](const QString& name, const std::vector<double>& values) {
        QCPGraph* graph = addGraph(bottomOf(plot), leftOf(plot));
        graph->setObjectName(name);
        // The true says that the points are sorted already, so bands.times must be ascending.
        graph->data()->set(pointsOf(bands.times, values), true);
        graph->setPen(Qt::NoPen);
        graph->removeFromLegend();
        return graph;
    };
    const auto fill = [&](QCPGraph* upper, QCPGraph* lower, int alpha, const QString& legend) {
        QColor colour = kBandColour;
        colour.setAlpha(alpha);
        upper->setBrush(colour);
        // The brush fills from this graph to the lower one. Only the upper edge gets a legend
        // entry, so each band has one.
        upper->setChannelFillGraph(lower);
        upper->setName(legend);
        upper->addToLegend(panelLegend());
    };
    // Drawn from the widest band in, so each narrower one shows darker over the last.
    QCPGraph* errorLow = band("error q2.5", series.withError[0]);
    QString errorBand = "95 % with measurement error";
    // The coverage is a share: 0.934 reads as 93 %. When it is not finite, the caption goes
    // without it.
    if (std::isfinite(series.coverage95))
        errorBand += QString(", holding %1 % of the points").arg(std::lround(100 * series.coverage95));
    fill(band("error q97.5", series.withError[4]), errorLow, 40, errorBand);
    QCPGraph* low = band("q2.5", series.bands[0]);
    fill(band("q97.5", series.bands[4]), low, 70, "95 %");
    QCPGraph* quartile = band("q25", series.bands[1]);
    fill(band("q75", series.bands[3]), quartile, 110, "50 %");
    QCPGraph* median = band("median", series.bands[2]);
    median->setPen(QPen(kBandColour.darker(170), 2));
    median->setName("Median");
    median->addToLegend(panelLegend());
    QCPGraph* measured = addGraph(bottomOf(plot), leftOf(plot));
    measured->setObjectName("measured");
    // The false has the points sorted by day, so the measurements may come in any order.
    measured->data()->set(pointsOf(series.measuredDays, series.measuredValues), false);
    measured->setLineStyle(QCPGraph::lsNone);
    measured->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black, 1.5), QColor(255, 255, 255), 7));
    measured->setName("Measured");
    measured->addToLegend(panelLegend());

    rescaleAxes();
    for (QCPAxis* axis : {bottomOf(plot), leftOf(plot)}) {
        const QCPRange range = axis->range();
        // A margin of 4 % on both sides: 0 to 100 becomes -4 to 104. A range of no width gets 1 on
        // each side.
        const double room = range.size() > 0 ? range.size() * 0.04 : 1.0;
        axis->setRange(range.lower - room, range.upper + room);
    }
    const VariableLabel label = variableLabel(series.state);
    // The catalogue's units win over the series' own; with neither, the axis shows the symbol
    // alone.
    const std::string units = label.units.empty() ? series.modelUnits : label.units;
    leftOf(plot)->setLabel(QString::fromStdString(units.empty() ? series.state : series.state + " (" + units + ")"));
    const QString timeUnit = QString::fromStdString(ModelDef.timeunit);
    bottomOf(plot)->setLabel(timeUnit.isEmpty() ? "Time" : "Time (" + timeUnit + ")");
    replot();
}

} // namespace kestrin
