// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of a measure's sensitivity indices.
#include "ui/ensemble/IndicesChart.h"

#include "ensemble/Measure.h"
#include "ui/ensemble/EnsembleChartLook.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrin {

namespace {

// Draws one measure's sensitivity indices, with a kind of plot chosen by the method. showIndices()
// clears the last chart, ranks the factors into mShown, lets one plot method draw them and then
// sets the title, spread and legend; a measure that hardly varies goes to showWaiting() instead.
// The plot methods look each factor up again by name, and a bar's place on the x axis is its place
// in mShown, counted from 1. clearAll() has to undo whatever a plot or the waiting note changed on
// the axes, because the same widget is used for the next chart.
const QColor kFirstColour(0, 128, 192);
const QColor kSecondColour(255, 128, 0);

// Returns the first match, or null when the factor has no such index. The pointer goes into
// `indices`, so it holds only as long as that object is alive and its list unchanged.
const SensitivityIndex* findIndex(const MeasureIndices& indices, const std::string& factor, const std::string& index)
{
    for (const SensitivityIndex& found : indices.indices)
        if (found.factor == factor && found.index == index)
            return &found;
    return nullptr;
}

// An index that is absent and one stored without a number both come out as NaN, so the sorting
// below needs one test for the two.
double valueOf(const MeasureIndices& indices, const std::string& factor, const std::string& index)
{
    const SensitivityIndex* found = findIndex(indices, factor, index);
    return found ? found->value : std::numeric_limits<double>::quiet_NaN();
}

// The factors by the index, largest first, those without a number last; the top ones only
// unless all are asked for.
std::vector<std::string> ranked(const MeasureIndices& indices, const std::string& index, bool showAll)
{
    std::vector<std::string> factors;
    for (const SensitivityIndex& found : indices.indices)
        if (found.index == index)
            factors.push_back(found.factor);
    std::stable_sort(factors.begin(), factors.end(), [&](const std::string& a, const std::string& b) {
        const double x = valueOf(indices, a, index);
        const double y = valueOf(indices, b, index);
        // A plain x > y is false both ways against NaN, which would make it equal to every number
        // and break the order std::stable_sort needs. Here a number goes before NaN and two NaNs
        // are equal: 0.3, NaN, 0.7 becomes 0.7, 0.3, NaN.
        return std::isnan(y) ? !std::isnan(x) : x > y;
    });
    if (!showAll && factors.size() > IndicesChart::topCount)
        factors.resize(IndicesChart::topCount);
    return factors;
}

// An axis's range over the values, from 0 or below, with a little room above.
QCPRange fromZero(double lowest, double highest)
{
    // Nothing finite to show: a plain 0 to 1 keeps the axis usable.
    if (!std::isfinite(highest))
        return {0, 1};
    const double lower = std::min(0.0, std::isfinite(lowest) ? lowest : 0.0);
    // The 1e-12 keeps the range from being empty when every value is 0. Values from -0.2 to 0.8
    // give room 0.08 and the range -0.28 to 0.88; values from 0.1 to 0.5 start at 0 and end at
    // 0.54, with no room added below.
    const double upper = std::max(highest, lower + 1e-12);
    const double room = (upper - lower) * 0.08;
    return {lower < 0 ? lower - room : 0.0, upper + room};
}

// The units of the measure's variable; none for a text that is no measure.
std::string measureUnits(const std::string& measure)
{
    try {
        return variableLabel(parseMeasure(measure).symbol).units;
    } catch (const std::invalid_argument&) {
        return {};
    }
}

// PRCC's factors by its size, strongest first whichever its sign, those without a number last.
std::vector<std::string> rankedBySize(const MeasureIndices& indices, bool showAll)
{
    std::vector<std::string> factors;
    // Entries are taken whatever their index name, so this relies on one entry per factor; a
    // factor with two would be listed twice.
    for (const SensitivityIndex& found : indices.indices)
        factors.push_back(found.factor);
    std::stable_sort(factors.begin(), factors.end(), [&](const std::string& a, const std::string& b) {
        // The absolute value of NaN is still NaN, so the same comparison as in ranked() works:
        // -0.8 comes before 0.5, and a factor without a PRCC comes last.
        const double x = std::abs(valueOf(indices, a, "PRCC"));
        const double y = std::abs(valueOf(indices, b, "PRCC"));
        return std::isnan(y) ? !std::isnan(x) : x > y;
    });
    if (!showAll && factors.size() > IndicesChart::topCount)
        factors.resize(IndicesChart::topCount);
    return factors;
}

// The measure over the members: its mean and sd, and for an uncertainty ensemble its quantiles.
QString spreadText(const MeasureSpread& spread, bool meanOnly)
{
    const auto number = [](double value) { return QString::number(value, 'g', 5); };
    QString text = QString("mean %1, sd %2 over %3 members").arg(number(spread.mean), number(spread.deviation)).arg(spread.members);
    if (meanOnly)
        return text;
    // Matched to spread.quantiles by position: the two must keep the same order, and there may be
    // no more quantiles than names.
    const char* names[] = {"2.5 %", "25 %", "median", "75 %", "97.5 %"};
    for (std::size_t q = 0; q < spread.quantiles.size(); ++q)
        text += QString(q == 0 ? "; %1 %2" : ", %1 %2").arg(names[q], number(spread.quantiles[q]));
    return text;
}

QString axisTitle(const QString& what, const QString& units)
{
    return units.isEmpty() ? what : what + " (" + units + ")";
}

} // namespace

IndicesChart::IndicesChart(QWidget* parent) : QCustomPlot(parent)
{
    setObjectName("ChIndices");
    mTitle = applyEnsembleChartLook(*this, "Sensitivity");
    // The measure's spread, under the title in the plain font.
    plotLayout()->insertRow(1);
    // The row inserted above is an empty cell for this text; what stood in row 1 has moved down by
    // one.
    mSpread = new QCPTextElement(this, QString(), font());
    mSpread->setObjectName("Spread");
    plotLayout()->addElement(1, 0, mSpread);
    mWaiting = addWaitingNote(*this);
}

// Searches by object name, not by the legend's caption: Morris's points are found as "mu_star"
// though the legend name is "μ* and σ". The plot methods must therefore set the object names that
// callers ask for.
QCPAbstractPlottable* IndicesChart::plottableNamed(const QString& name)
{
    for (int i = 0; i < plottableCount(); ++i)
        if (plottable(i)->objectName() == name)
            return plottable(i);
    return nullptr;
}

void IndicesChart::clearAll()
{
    clearPlottables();
    // Labels and the waiting note are items; only the note is kept.
    for (int i = itemCount() - 1; i >= 0; --i)
        if (item(i) != mWaiting)
            removeItem(i);
    mWaiting->setVisible(false);
    mSpread->setText({});
    mShown.clear();
    // Bars leave a ticker with the factors' names on this axis; without a new one, those names
    // would stand on Morris's numeric axis.
    xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    xAxis->setTickLabelRotation(0);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        // Turned off by showWaiting(), so they are put back for the next chart.
        axis->setTickLabels(true);
        axis->grid()->setVisible(true);
    }
    // The right axis is used by one at a time charts alone, and plotBars() turns it on again for
    // them.
    yAxis2->setTicks(false);
    yAxis2->setTickLabels(false);
    yAxis2->setLabel({});
    for (QCPAxis* axis : {xAxis, yAxis})
        axis->setLabel({});
}

void IndicesChart::showWaiting(const QString& why)
{
    // Has to come first: clearAll() hides the note and turns the tick labels and grids back on,
    // which would undo the steps below.
    clearAll();
    mTitle->setText("Sensitivity");
    mWaiting->setText(why);
    mWaiting->setVisible(true);
    legend->setVisible(false);
    // Axes without numbers: there is nothing to read off them.
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
    }
    replot();
}

void IndicesChart::showIndices(EnsembleMethod method, const MeasureIndices& indices, bool showAll)
{
    clearAll();
    const QString measure = QString::fromStdString(indices.measure);
    const MeasureSpread& spread = indices.spread;
    // Returns before mShown is filled, so shownFactors() is empty for such a measure.
    if (spread.hardlyVaries()) {
        showWaiting(QString("%1 hardly varies (mean %2, coefficient of variation %3, below %4):\nits indices would rank noise, not parameters.")
                        .arg(measure)
                        .arg(spread.mean, 0, 'g', 6)
                        .arg(spread.variation(), 0, 'g', 2)
                        .arg(kHardlyVaries, 0, 'g', 2));
        return;
    }
    const QString& measureName = measure;
    const QString units = QString::fromStdString(measureUnits(indices.measure));
    switch (method) {
    case EnsembleMethod::Morris:
        mTitle->setText("Morris screening of " + measure);
        // Set before plotting, as in each case below: the plot method draws the factors in mShown,
        // in that order.
        mShown = ranked(indices, "mu_star", showAll);
        plotMorris(indices, measureName, units);
        break;
    case EnsembleMethod::Sobol:
        mTitle->setText("Sobol' indices of " + measure);
        mShown = ranked(indices, "ST", showAll);
        // Both indices are shares of the same variance, so they can be read off one axis; the
        // false keeps the second bars on the left.
        plotBars(indices, "S1", "ST", "S1 (first order)", "ST (total)", false);
        yAxis->setLabel("Share of the variance of " + measureName);
        break;
    case EnsembleMethod::OneAtATime:
        mTitle->setText("One at a time: " + measure);
        mShown = ranked(indices, "partial_variance", showAll);
        // Elasticity and partial variance are different quantities, so the second bars get the
        // right axis with a scale of its own.
        plotBars(indices, "elasticity", "partial_variance", "Elasticity", "Partial variance", true);
        yAxis->setLabel("Elasticity (relative change per relative change)");
        yAxis2->setLabel("Partial variance (share of the variance)");
        break;
    case EnsembleMethod::LatinHypercube:
    case EnsembleMethod::MonteCarlo:
        mTitle->setText("Partial rank correlations of " + measure);
        mShown = rankedBySize(indices, showAll);
        plotCorrelations(indices);
        yAxis->setLabel("PRCC with " + measureName);
        break;
    }
    // plotMorris() has already given the x axis its title, which this would overwrite.
    if (method != EnsembleMethod::Morris)
        xAxis->setLabel("Parameter");
    // A chart of some of the parameters says so.
    const std::size_t factors = ranked(indices, indices.indices.empty() ? "" : indices.indices.front().index, true).size();
    if (mShown.size() < factors)
        mTitle->setText(mTitle->text() + QString(" (the %1 of %2 parameters that matter most)").arg(mShown.size()).arg(factors));
    const bool uncertainty = method == EnsembleMethod::LatinHypercube || method == EnsembleMethod::MonteCarlo;
    mSpread->setText(spreadText(spread, !uncertainty));
    // Morris's points are named by their labels; bars need a key, but for one kind of bar.
    legend->setVisible(method != EnsembleMethod::Morris && !uncertainty);
    replot();
}

// Puts each factor at its mu* on the x axis and its sigma on the y axis. A factor that lacks
// either number gets neither point nor label, so fewer points than mShown has names can appear.
void IndicesChart::plotMorris(const MeasureIndices& indices, const QString& measureName, const QString& units)
{
    QCPGraph* points = addGraph();
    points->setObjectName("mu_star");
    points->setName("μ* and σ");
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kFirstColour, kFirstColour, 7));
    auto* whiskers = new QCPErrorBars(xAxis, yAxis);
    whiskers->setObjectName("mu_star interval");
    whiskers->setDataPlottable(points);
    // The interval belongs to mu*, which is the key here, so the whiskers lie flat.
    whiskers->setErrorType(QCPErrorBars::etKeyError);
    whiskers->setPen(QPen(QColor(0, 128, 192, 140)));
    whiskers->removeFromLegend();
    // The graph keeps its points in the order of their keys, and each whisker goes with the
    // point at its place: both are given in that order.
    struct Point {
        double muStar, sigma, minus, plus;
    };
    std::vector<Point> drawn;
    double highestX = 0;
    double highestY = 0;
    for (const std::string& factor : mShown) {
        const SensitivityIndex* muStar = findIndex(indices, factor, "mu_star");
        const double sigma = valueOf(indices, factor, "sigma");
        if (!muStar || !std::isfinite(muStar->value) || !std::isfinite(sigma))
            continue;
        // Error bars take distances from the point, not bounds: 2.0 within 1.7 to 2.4 gives 0.3
        // and 0.4. A bound without a number gives 0 on its side only.
        const double minus = std::isfinite(muStar->low) ? muStar->value - muStar->low : 0.0;
        const double plus = std::isfinite(muStar->high) ? muStar->high - muStar->value : 0.0;
        drawn.push_back({muStar->value, sigma, minus, plus});
        highestX = std::max(highestX, muStar->value + plus);
        highestY = std::max(highestY, sigma);
        auto* label = new QCPItemText(this);
        label->setText(QString::fromStdString(factor));
        label->position->setCoords(muStar->value, sigma);
        // Lets the name of a point near the edge run past the axes instead of being cut off.
        label->setClipToAxisRect(false);
    }
    placeLabels(highestX, highestY);
    std::stable_sort(drawn.begin(), drawn.end(), [](const Point& a, const Point& b) { return a.muStar < b.muStar; });
    QVector<double> keys, values, minus, plus;
    for (const Point& point : drawn) {
        keys << point.muStar;
        values << point.sigma;
        minus << point.minus;
        plus << point.plus;
    }
    // The true promises keys already in ascending order, which the sort above provides.
    points->setData(keys, values, true);
    whiskers->setData(minus, plus);
    // The extra tenth leaves space for names standing right of their points: a highest value of 10
    // becomes 11, and fromZero() then ends the axis at 11.88.
    xAxis->setRange(fromZero(0, highestX * 1.1));
    yAxis->setRange(fromZero(0, highestY));
    xAxis->setLabel(axisTitle("μ*, mean absolute effect on " + measureName, units));
    yAxis->setLabel(axisTitle("σ, spread of the effects", units));
}

// Both arguments are the highest values drawn, in the axes' own units. With width 10 and height 4,
// a point is close to another when it is less than 1 away in mu* and less than 0.2 in sigma.
// Labels are visited in the order they were made, so the factor ranked higher keeps the usual
// place.
void IndicesChart::placeLabels(double width, double height)
{
    // A label stands above right of its point; one whose point is close to a point labelled
    // before it stands left of it, so that the two names do not cover each other.
    std::vector<QPointF> placed;
    for (int i = 0; i < itemCount(); ++i) {
        auto* label = qobject_cast<QCPItemText*>(item(i));
        if (!label || label == mWaiting)
            continue;
        const QPointF at = label->position->coords();
        const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const QPointF& other) {
            return std::abs(other.x() - at.x()) < 0.1 * width && std::abs(other.y() - at.y()) < 0.05 * height;
        });
        label->setPositionAlignment(crowded ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignBottom);
        label->setPadding(crowded ? QMargins(0, 0, 8, 0) : QMargins(4, 0, 0, 2));
        // Labels moved to the left are not remembered, so later points are compared only with
        // those whose names stand on the right.
        if (!crowded)
            placed.push_back(at);
    }
}

// Draws two bars side by side for each factor in mShown, the first on the left axis and the second
// on the left or right one. The two names select the indices and also become the plottables'
// object names.
void IndicesChart::plotBars(const MeasureIndices& indices, const std::string& first, const std::string& second,
                            const QString& firstCaption, const QString& secondCaption, bool secondOnRight)
{
    QSharedPointer<QCPAxisTickerText> names(new QCPAxisTickerText);
    auto* group = new QCPBarsGroup(this);
    QCPAxis* secondAxis = secondOnRight ? yAxis2 : yAxis;
    auto* firstBars = new QCPBars(xAxis, yAxis);
    auto* secondBars = new QCPBars(xAxis, secondAxis);
    firstBars->setObjectName(QString::fromStdString(first));
    secondBars->setObjectName(QString::fromStdString(second));
    firstBars->setName(firstCaption);
    secondBars->setName(secondCaption);
    double lowest[2] = {0, 0};
    double highest[2] = {0, 0};
    QCPBars* bars[2] = {firstBars, secondBars};
    const QColor colours[2] = {kFirstColour, kSecondColour};
    const std::string symbols[2] = {first, second};
    for (int b = 0; b < 2; ++b) {
        // Two bars fill 0.76 of the unit between neighbouring factors, leaving a gap that keeps
        // the pairs apart.
        bars[b]->setWidth(0.38);
        bars[b]->setBarsGroup(group);
        bars[b]->setPen(QPen(colours[b].darker(130)));
        bars[b]->setBrush(colours[b]);
        // Looked up in a pass of its own, because whether any whiskers are needed must be known
        // before the data is added.
        std::vector<const SensitivityIndex*> found;
        bool intervals = false;
        for (const std::string& factor : mShown) {
            found.push_back(findIndex(indices, factor, symbols[b]));
            intervals = intervals || (found.back() && std::isfinite(found.back()->low) && std::isfinite(found.back()->high));
        }
        // Indices without intervals (one at a time) get no whiskers.
        QCPErrorBars* whiskers = nullptr;
        if (intervals) {
            // On the same axis as its bars; otherwise the lengths would be drawn to the wrong
            // scale.
            whiskers = new QCPErrorBars(xAxis, b == 0 ? yAxis : secondAxis);
            whiskers->setObjectName(QString::fromStdString(symbols[b]) + " interval");
            whiskers->setDataPlottable(bars[b]);
            whiskers->setPen(QPen(Qt::black));
            whiskers->removeFromLegend();
        }
        for (std::size_t i = 0; i < mShown.size(); ++i) {
            const SensitivityIndex* index = found[i];
            const double value = index ? index->value : std::numeric_limits<double>::quiet_NaN();
            // A factor without a value still gets an entry, as NaN: whiskers are matched to bars
            // by position, so leaving one out would shift the rest.
            bars[b]->addData(double(i + 1), value);
            const bool interval = index && std::isfinite(index->low) && std::isfinite(index->high);
            if (whiskers)
                whiskers->addData(interval ? value - index->low : 0.0, interval ? index->high - value : 0.0);
            if (std::isfinite(value)) {
                // The ends of the interval count too, so that the whiskers fit in the range. Both
                // limits began at 0, so the range takes in the line the bars stand on.
                lowest[b] = std::min(lowest[b], interval ? index->low : value);
                highest[b] = std::max(highest[b], interval ? index->high : value);
            }
        }
    }
    for (std::size_t i = 0; i < mShown.size(); ++i)
        names->addTick(double(i + 1), QString::fromStdString(mShown[i]));
    xAxis->setTicker(names);
    xAxis->setTickLabelRotation(mShown.size() > topCount ? -45 : 0);
    // With 10 factors this runs from 0.4 to 10.6, a little more than half a unit beyond the first
    // and last pair.
    xAxis->setRange(0.4, double(mShown.size()) + 0.6);
    if (secondOnRight) {
        // Both axes put 0 at the same height, so every bar stands on one line.
        const QCPRange left = fromZero(lowest[0], highest[0]);
        const QCPRange right = fromZero(lowest[1], highest[1]);
        // The larger share of an axis that lies below 0, taken for both. Left -1 to 3 has 0.25
        // below and right 0 to 0.6 has none, so both use 0.25: left stays -1 to 3 and right
        // becomes -0.2 to 0.6.
        const double below = std::max(-left.lower / left.size(), -right.lower / right.size());
        const auto aligned = [below](const QCPRange& range) {
            const double above = std::max(range.upper, 1e-12);
            // Keeps the top and works out the bottom from the share; a share of 1 would divide by
            // zero.
            return below >= 1 ? range : QCPRange(-above * below / (1 - below), above);
        };
        yAxis->setRange(aligned(left));
        yAxis2->setRange(aligned(right));
        yAxis2->setTicks(true);
        yAxis2->setTickLabels(true);
    } else {
        yAxis->setRange(fromZero(std::min(lowest[0], lowest[1]), std::max(highest[0], highest[1])));
    }
}

// Draws one bar per factor, rising or falling from 0 by the sign of its PRCC. Unlike plotBars(),
// it makes the whiskers in every case, with zero length where an interval is absent.
void IndicesChart::plotCorrelations(const MeasureIndices& indices)
{
    QSharedPointer<QCPAxisTickerText> names(new QCPAxisTickerText);
    auto* bars = new QCPBars(xAxis, yAxis);
    bars->setObjectName("PRCC");
    bars->setName("PRCC");
    bars->setWidth(0.6);
    bars->setPen(QPen(kFirstColour.darker(130)));
    bars->setBrush(kFirstColour);
    auto* whiskers = new QCPErrorBars(xAxis, yAxis);
    whiskers->setObjectName("PRCC interval");
    whiskers->setDataPlottable(bars);
    whiskers->setPen(QPen(Qt::black));
    whiskers->removeFromLegend();
    for (std::size_t i = 0; i < mShown.size(); ++i) {
        const SensitivityIndex* index = findIndex(indices, mShown[i], "PRCC");
        const double value = index ? index->value : std::numeric_limits<double>::quiet_NaN();
        const bool interval = index && std::isfinite(index->low) && std::isfinite(index->high);
        bars->addData(double(i + 1), value);
        // Added for every bar to keep the two in step; -0.6 within -0.75 to -0.4 gives 0.15 and
        // 0.2.
        whiskers->addData(interval ? value - index->low : 0.0, interval ? index->high - value : 0.0);
        names->addTick(double(i + 1), QString::fromStdString(mShown[i]));
    }
    xAxis->setTicker(names);
    xAxis->setTickLabelRotation(mShown.size() > topCount ? -45 : 0);
    xAxis->setRange(0.4, double(mShown.size()) + 0.6);
    yAxis->setRange(-1.08, 1.08); // a correlation, whatever its sign
}

} // namespace kestrin
