// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of a fit's objective: the best value so far as a line over the evaluations, and the
// spread of each generation's values (lowest to highest) as a band round it; on a logarithmic
// axis for an optimiser's objective, which falls by orders of magnitude.
#pragma once

#include "ensemble/FitObjectiveTrace.h"

#include <qcustomplot.h>

namespace kestrin {

class FitObjectiveChart final : public QCustomPlot {
    Q_OBJECT
public:
    explicit FitObjectiveChart(QWidget* parent = nullptr);

    // An optimiser's objective over its evaluations.
    void showObjective(const FitObjectiveTrace& trace);
    // A sampler's log-likelihood of its chains' states over its generations.
    void showLogLikelihood(const FitObjectiveTrace& trace);
    // An empty chart saying why there is nothing to draw yet.
    void showWaiting(const QString& why);

    // The graph of that name: "best", "lowest", "highest".
    QCPGraph* graphNamed(const QString& name);

private:
    void show(const FitObjectiveTrace& trace, bool overEvaluations);

    QCPTextElement* mTitle = nullptr;
    QCPItemText* mWaiting = nullptr;
    QCPGraph* mLowest = nullptr;
    QCPGraph* mHighest = nullptr;
    QCPGraph* mBest = nullptr;
};

} // namespace kestrin
