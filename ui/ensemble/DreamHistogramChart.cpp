// SPDX-License-Identifier: GPL-3.0-or-later
// Histograms of a sampler's posterior draws beside their priors.
#include "ui/ensemble/DreamHistogramChart.h"

#include "fitting/PosteriorDraws.h"
#include "fitting/PosteriorSummary.h"
#include "ui/ensemble/FactorTitles.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// Turns the pooled draws of a sampler's chains into one histogram panel per factor, with the
// prior's density scaled to the bars and three quantiles as dashed lines. showChains pools the
// draws after the burn-in, has histogramOf compute bins, curve and quantiles for each factor, and
// draws them into panels laid out by the base class. The results stay in mHistograms, which is
// empty when there was nothing to draw, so callers can tell the two cases apart. neededHeight
// depends on the panels, so it is asked after showChains.
constexpr int kColumns = 2;
constexpr int kRowHeight = 260;
constexpr int kHeaderHeight = 90;
constexpr int kCurvePoints = 240;
const QColor kBarColour(0, 128, 192);
const QColor kPriorColour(200, 60, 0);

// Bins by half the square root of the draws, between 10 and 30 of them: the draws of chains
// that stay put for generations come in runs, which finer bins show as combs.
DreamHistogramChart::Histogram histogramOf(std::vector<double> draws, const FactorPrior& prior)
{
    // The draws must not be empty, since the lowest and highest are read without a check. They
    // arrive by value, so sorting them here leaves the caller's order, which is that of the
    // chains, alone.
    DreamHistogramChart::Histogram histogram;
    std::sort(draws.begin(), draws.end());
    histogram.quantiles[0] = sortedQuantile(draws, 0.025);
    histogram.quantiles[1] = sortedQuantile(draws, 0.5);
    histogram.quantiles[2] = sortedQuantile(draws, 0.975);
    const double low = draws.front();
    const double high = draws.back();
    // For example 900 draws give 0.5 * 30 = 15 bins, 100 draws give 5, raised to 10, and 10000
    // give 50, cut to 30.
    const std::size_t bins =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::lround(0.5 * std::sqrt(static_cast<double>(draws.size())))), 10, 30);
    // Draws that are all equal would give bins of width 0 and a division by it. They get a small
    // span centred on the value instead: at 2 it is 0.002 wide, from 1.999 to 2.001.
    const double span = high > low ? high - low : std::max(1e-9, std::abs(low) * 1e-3);
    histogram.from = high > low ? low : low - span / 2;
    histogram.binWidth = span / static_cast<double>(bins);
    histogram.counts.assign(bins, 0.0);
    for (const double value : draws) {
        const auto bin = static_cast<std::size_t>((value - histogram.from) / histogram.binWidth);
        // The highest draw lies on the last bin's upper edge and would index one past the end, so
        // it is counted in the last bin.
        histogram.counts[std::min(bin, bins - 1)] += 1.0;
    }
    // The prior over the draws' span with a margin, not beyond its own bounds.
    const double curveFrom = std::max(prior.lower(), histogram.from - 0.15 * span);
    // The histogram ends at from + span, so 1.15 leaves the same 15 % margin above it as the line
    // before leaves below.
    const double curveTo = std::min(prior.upper(), histogram.from + 1.15 * span);
    // Density times bin width is the share of draws expected in a bin, and times their number a
    // count: 1000 draws, bins 0.1 wide and a density of 2 give 200.
    const double scale = static_cast<double>(draws.size()) * histogram.binWidth;
    for (int i = 0; i <= kCurvePoints; ++i) {
        // The last point exactly at the end, which may be the prior's bound: a sum can step past it.
        const double x = i == kCurvePoints ? curveTo : curveFrom + (curveTo - curveFrom) * i / kCurvePoints;
        histogram.priorX.push_back(x);
        histogram.priorY.push_back(prior.density(x) * scale);
    }
    return histogram;
}

} // namespace

DreamHistogramChart::DreamHistogramChart(QWidget* parent) : PanelChart(parent)
{
    setObjectName("ChHistograms");
    showWaiting("Marginal posteriors", "There are no draws after the burn-in yet.");
}

int DreamHistogramChart::neededHeight() const
{
    // Rounds up to whole rows and counts at least one, so that a waiting chart has a height too: 5
    // panels take 3 rows, 90 + 3 * 260 = 870 pixels.
    return kHeaderHeight + std::max(1, (panelCount() + kColumns - 1) / kColumns) * kRowHeight;
}

void DreamHistogramChart::showChains(const DreamZs& dream)
{
    mHistograms.clear();
    const std::size_t burnIn = halfOfTheChains(dream);
    const std::vector<std::vector<double>> draws = pooledDraws(dream, burnIn);
    // mHistograms was cleared above and stays empty on this path; writeDreamPlots relies on that
    // to skip the pictures.
    if (draws.empty() || draws.front().empty()) {
        showWaiting("Marginal posteriors", "There are no draws after the burn-in yet.");
        return;
    }
    const int count = static_cast<int>(dream.dimensions());
    makePanels(QString("Marginal posteriors of %1 draws after the burn-in, with the priors").arg(draws.front().size()),
               count, count == 1 ? 1 : kColumns, true);
    for (std::size_t j = 0; j < draws.size(); ++j) {
        const FactorPrior& prior = dream.priors()[j];
        mHistograms.push_back(histogramOf(draws[j], prior));
        // This reference holds only until the next push_back, which may move the vector's
        // elements; it is not kept beyond this turn of the loop.
        const Histogram& histogram = mHistograms.back();
        QCPAxisRect* plot = panel(static_cast<int>(j));
        auto* bars = new QCPBars(bottomOf(plot), leftOf(plot));
        QVector<double> centres;
        for (std::size_t b = 0; b < histogram.counts.size(); ++b)
            centres.push_back(histogram.from + (static_cast<double>(b) + 0.5) * histogram.binWidth);
        bars->setData(centres, QVector<double>(histogram.counts.begin(), histogram.counts.end()), true);
        bars->setWidth(histogram.binWidth);
        bars->setPen(QPen(kBarColour.darker(130), 0.5));
        QColor fill = kBarColour;
        fill.setAlpha(120);
        bars->setBrush(fill);
        bars->setName("Posterior draws");
        QCPGraph* curve = addGraph(bottomOf(plot), leftOf(plot));
        curve->setData(QVector<double>(histogram.priorX.begin(), histogram.priorX.end()),
                       QVector<double>(histogram.priorY.begin(), histogram.priorY.end()), true);
        curve->setPen(QPen(kPriorColour, 2));
        curve->setName("Prior density on the same scale");
        const QPen quantilePen(Qt::black, 1.2, Qt::DashLine);
        for (const double q : histogram.quantiles)
            verticalLine(plot, q, quantilePen);
        // The legend is shared by the panels, so only the first one adds entries; the others would
        // repeat them.
        if (j == 0) {
            bars->addToLegend(panelLegend());
            curve->addToLegend(panelLegend());
            // A line of the quantiles' pen in the legend.
            QCPGraph* key = addGraph(bottomOf(plot), leftOf(plot));
            // This graph gets no data, so it draws nothing in the panel.
            key->setPen(quantilePen);
            key->setName("2.5, 50 and 97.5 %");
            key->addToLegend(panelLegend());
        } else {
            bars->removeFromLegend();
            curve->removeFromLegend();
        }
        // A narrow prior can rise above the tallest bar, so the axis has to fit both.
        const double highest = std::max(*std::max_element(histogram.counts.begin(), histogram.counts.end()),
                                        *std::max_element(histogram.priorY.begin(), histogram.priorY.end()));
        leftOf(plot)->setRange(0, highest * 1.08);
        leftOf(plot)->setLabel("Draws");
        const double span = histogram.binWidth * static_cast<double>(histogram.counts.size());
        // The curve may stop at a prior's bound or reach past the bars, so the axis takes the
        // wider of the two at each end.
        bottomOf(plot)->setRange(std::min(histogram.from, histogram.priorX.front()) - 0.02 * span,
                                 std::max(histogram.from + span, histogram.priorX.back()) + 0.02 * span);
        bottomOf(plot)->setLabel(factorTitle(prior.name));
        bottomOf(plot)->ticker()->setTickCount(4);
    }
    replot();
}

} // namespace kestrin
