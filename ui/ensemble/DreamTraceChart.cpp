// SPDX-License-Identifier: GPL-3.0-or-later
// Traces of a sampler's chains.
#include "ui/ensemble/DreamTraceChart.h"

#include "fitting/PosteriorSummary.h"
#include "ui/ensemble/FactorTitles.h"

#include <array>

namespace kestrin {

namespace {

// Draws the value of each factor against the generation, one panel per factor stacked in a single
// column and one coloured line per chain, with the burn-in shaded grey. showChains makes the
// panels, adds the lines and the shade, and only then fits the axes, since the left axis takes its
// range from the lines. neededHeight follows from the panels made last, so it is asked after
// showChains.
constexpr int kPanelHeight = 170;
constexpr int kHeaderHeight = 90;

} // namespace

// Eight colours used in turn: a ninth chain gets the first one's blue again.
QColor chainColour(std::size_t chain)
{
    static const std::array<QColor, 8> colours = {{QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),
                                                   QColor(214, 39, 40), QColor(148, 103, 189), QColor(140, 86, 75),
                                                   QColor(227, 119, 194), QColor(127, 127, 127)}};
    return colours[chain % colours.size()];
}

DreamTraceChart::DreamTraceChart(QWidget* parent) : PanelChart(parent)
{
    setObjectName("ChTraces");
    showWaiting("Traces", "No generation of the chains is done yet.");
}

int DreamTraceChart::neededHeight() const
{
    // Counts at least one panel, so an empty chart still has room; 3 factors need 90 + 3 * 170 =
    // 600 pixels.
    return kHeaderHeight + std::max(1, panelCount()) * kPanelHeight;
}

void DreamTraceChart::showChains(const DreamZs& dream)
{
    const std::size_t burnIn = halfOfTheChains(dream);
    makePanels(QString("Traces of %1 chains over %2 generations").arg(dream.chainCount()).arg(dream.generation()),
               static_cast<int>(dream.dimensions()), 1, true);
    // At least 1, so that the bottom axis has a width before the first generation is done.
    const double last = static_cast<double>(std::max<std::size_t>(dream.generation(), 1));
    for (std::size_t j = 0; j < dream.dimensions(); ++j) {
        QCPAxisRect* plot = panel(static_cast<int>(j));
        const std::vector<std::vector<double>> chains = dream.chainValues(j, 0);
        for (std::size_t c = 0; c < chains.size(); ++c) {
            QCPGraph* graph = addGraph(bottomOf(plot), leftOf(plot));
            QVector<double> keys(static_cast<qsizetype>(chains[c].size()));
            // A value's position in its chain is its key, so the keys ascend from 0 and the data
            // can be passed as sorted.
            for (qsizetype g = 0; g < keys.size(); ++g)
                keys[g] = static_cast<double>(g);
            graph->setData(keys, QVector<double>(chains[c].begin(), chains[c].end()), true);
            graph->setPen(QPen(chainColour(c), 1));
            graph->setName(QString("Chain %1").arg(c + 1));
            // The chains have the same colours in all panels, so the legend lists them once, from
            // the first.
            if (j == 0)
                graph->addToLegend(panelLegend());
            else
                graph->removeFromLegend();
        }
        // The burn-in shaded behind the traces.
        auto* shade = new QCPItemRect(this);
        shade->setClipAxisRect(plot);
        shade->setLayer("background");
        for (QCPItemPosition* corner : {shade->topLeft, shade->bottomRight}) {
            corner->setAxisRect(plot);
            corner->setAxes(bottomOf(plot), leftOf(plot));
            // Across, the corners follow the generations; down, they are shares of the panel's
            // height, so the shade fills the panel whatever range the left axis gets below.
            corner->setTypeX(QCPItemPosition::ptPlotCoords);
            corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
        }
        shade->topLeft->setCoords(0, 0);
        // The edge falls between two generations: with a burn-in of 50 it lies at 49.5, so 49 is
        // shaded and 50 is not.
        shade->bottomRight->setCoords(static_cast<double>(burnIn) - 0.5, 1);
        shade->setPen(Qt::NoPen);
        shade->setBrush(QColor(235, 235, 235));
        // The units on a line of their own, so that the title fits beside a low plot.
        leftOf(plot)->setLabel(factorTitle(dream.priors()[j].name).replace(" (", "\n("));
        // Fits the axis to this panel's lines; the shade is an item, not a plottable, and does not
        // count.
        leftOf(plot)->rescale();
        const QCPRange range = leftOf(plot)->range();
        const double room = range.size() > 0 ? range.size() * 0.05 : std::max(1e-9, std::abs(range.lower) * 0.05);
        leftOf(plot)->setRange(range.lower - room, range.upper + room);
        bottomOf(plot)->setRange(0, last);
        // The panels share the same range of generations, so only the lowest one is labelled.
        bottomOf(plot)->setLabel(j + 1 == dream.dimensions() ? QString("Generation") : QString());
    }
    // The note is moved to the left end of the first panel, where the shade begins.
    if (panelCount() > 0)
        cornerText(panel(0), "Burn-in")->position->setCoords(0.01, 0.03);
    replot();
}

} // namespace kestrin
