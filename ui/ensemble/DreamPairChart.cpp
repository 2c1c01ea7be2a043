// SPDX-License-Identifier: GPL-3.0-or-later
// Scatter plots of the most correlated pairs of a sampler's factors.
#include "ui/ensemble/DreamPairChart.h"

#include "fitting/PosteriorSummary.h"
#include "ui/ensemble/FactorTitles.h"

#include <cmath>

namespace kestrin {

namespace {

// Draws scatter plots of the pairs of factors whose posterior draws are most correlated.
// showChains pools the draws after the burn-in, ranks the pairs over all of them, then plots an
// evenly thinned share in one panel per pair with r in its corner. With fewer than two factors or
// two draws it shows a note instead and mPairs stays empty, which callers can test.
constexpr int kColumns = 3;
constexpr std::size_t kMostPoints = 2000;

} // namespace

DreamPairChart::DreamPairChart(QWidget* parent) : PanelChart(parent)
{
    setObjectName("ChPairs");
    showWaiting("Pairs", "There are no draws after the burn-in yet.");
}

void DreamPairChart::showChains(const DreamZs& dream)
{
    mPairs.clear();
    if (dream.dimensions() < 2) {
        showWaiting("Pairs", "One factor is fitted: there is no pair to draw.");
        return;
    }
    const std::vector<std::vector<double>> draws = pooledDraws(dream, halfOfTheChains(dream));
    if (draws.front().size() < 2) {
        showWaiting("Pairs", "There are no draws after the burn-in yet.");
        return;
    }
    // The square of the number of factors is simply a limit above any number of pairs: 4 factors
    // have 6 pairs and the limit is 16, so all are kept.
    mPairs = mostCorrelatedPairs(draws, dream.dimensions() <= kAllPairsUpTo ? draws.size() * draws.size() : kPairsOfMany);
    const int count = static_cast<int>(mPairs.size());
    // Every draw counts in r; a plot shows evenly spaced draws of them, enough to see the shape
    // without a picture file of megabytes.
    const std::size_t total = draws.front().size();
    // Both divisions round up. With 5000 draws the stride is 3 and 1667 are shown, at indices 0, 3
    // and so on to 4998. The check for two draws above keeps the stride at 1 or more; at 0 the
    // loop below would not end.
    const std::size_t stride = (total + kMostPoints - 1) / kMostPoints;
    const std::size_t shown = (total + stride - 1) / stride;
    QString title = QString("The most correlated pairs of factors in %1 draws after the burn-in").arg(total);
    if (stride > 1)
        title += QString(", %1 of them shown").arg(shown);
    makePanels(title, count, std::min(count, kColumns), false);
    QColor dot(0, 90, 160);
    // Many dots overlap, so they are made more transparent to let dense regions stand out.
    dot.setAlpha(shown > 1000 ? 60 : 110);
    for (int i = 0; i < count; ++i) {
        const FactorPair& pair = mPairs[static_cast<std::size_t>(i)];
        QCPAxisRect* plot = panel(i);
        QCPGraph* graph = addGraph(bottomOf(plot), leftOf(plot));
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, dot, dot, 3));
        const std::vector<double>& x = draws[pair.first];
        const std::vector<double>& y = draws[pair.second];
        QVector<double> keys;
        QVector<double> values;
        // One stride serves both factors, so each point joins two values of the same draw.
        for (std::size_t k = 0; k < x.size(); k += stride) {
            keys.push_back(x[k]);
            values.push_back(y[k]);
        }
        // The keys are in the order of the draws, not ascending, so the graph must not be told
        // that they are sorted.
        graph->setData(keys, values);
        // Adaptive sampling may leave out scatter points where they are dense; the draws were
        // already thinned evenly above.
        graph->setAdaptiveSampling(false);
        graph->removeFromLegend();
        graph->rescaleAxes();
        for (QCPAxis* axis : {bottomOf(plot), leftOf(plot)}) {
            const QCPRange range = axis->range();
            const double room = range.size() > 0 ? range.size() * 0.05 : 1.0;
            axis->setRange(range.lower - room, range.upper + room);
            axis->ticker()->setTickCount(4);
        }
        bottomOf(plot)->setLabel(factorTitle(dream.priors()[pair.first].name));
        leftOf(plot)->setLabel(factorTitle(dream.priors()[pair.second].name));
        // A correlation that is NaN gets words, as a formatted number would read "r = nan".
        cornerText(plot, std::isnan(pair.correlation) ? QString("r not defined")
                                                      : QString("r = %1").arg(pair.correlation, 0, 'f', 2));
    }
    replot();
}

} // namespace kestrin
