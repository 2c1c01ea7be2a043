// SPDX-License-Identifier: GPL-3.0-or-later
// The sensitivity indices of one measure as the method shows them best: Morris's mu* against
// sigma with each parameter labelled, Sobol' first-order and total indices as bars with their
// 95 % intervals, one at a time elasticity and partial variance as bars, an uncertainty
// ensemble's partial rank correlations as bars with their 95 % intervals; the parameters that
// matter most first, the top ten unless all are asked for. Under the title, the measure's mean
// and sd over the members (and an uncertainty ensemble's quantiles); a measure that hardly
// varies gets no indices but says so.
#pragma once

#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/EnsembleSetup.h"

#include <qcustomplot.h>

#include <string>
#include <vector>

namespace kestrin {

class IndicesChart final : public QCustomPlot {
    Q_OBJECT
public:
    static constexpr std::size_t topCount = 10;

    explicit IndicesChart(QWidget* parent = nullptr);

    // The axis titles name the measure with its variable's units from the model's catalogue.
    void showIndices(EnsembleMethod method, const MeasureIndices& indices, bool showAll);
    // An empty chart saying why there are no indices (members still missing, too few blocks).
    void showWaiting(const QString& why);

    // The factors drawn, in their order: by total index (Sobol'), mu* (Morris), partial
    // variance (one at a time) or |PRCC| (Latin hypercube, Monte Carlo), largest first.
    const std::vector<std::string>& shownFactors() const { return mShown; }
    // The plottable of that name ("S1", "ST", "mu_star", "elasticity", "partial_variance",
    // "PRCC", each with " interval" for its whiskers), or null.
    QCPAbstractPlottable* plottableNamed(const QString& name);

private:
    void clearAll();
    void plotMorris(const MeasureIndices& indices, const QString& measureName, const QString& units);
    void placeLabels(double width, double height);
    void plotBars(const MeasureIndices& indices, const std::string& first, const std::string& second,
                  const QString& firstCaption, const QString& secondCaption, bool secondOnRight);
    void plotCorrelations(const MeasureIndices& indices);

    QCPTextElement* mTitle = nullptr;
    QCPTextElement* mSpread = nullptr;
    QCPItemText* mWaiting = nullptr;
    std::vector<std::string> mShown;
};

} // namespace kestrin
