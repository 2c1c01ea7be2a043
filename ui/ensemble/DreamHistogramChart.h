// SPDX-License-Identifier: GPL-3.0-or-later
// The marginal posteriors of a DREAM(ZS) run: a histogram of each factor's draws after burn-in,
// its prior's density drawn over it on the histogram's scale (the draws times the bins' width),
// and the 2.5, 50 and 97.5 % quantiles marked.
#pragma once

#include "fitting/DreamZs.h"
#include "ui/ensemble/PanelChart.h"

#include <vector>

namespace kestrin {

class DreamHistogramChart final : public PanelChart {
    Q_OBJECT
public:
    struct Histogram {
        double from = 0.0; // the first bin's lower edge
        double binWidth = 0.0;
        std::vector<double> counts;
        std::vector<double> priorX; // the prior's curve, on the counts' scale
        std::vector<double> priorY;
        double quantiles[3] = {0.0, 0.0, 0.0};
    };

    explicit DreamHistogramChart(QWidget* parent = nullptr);

    void showChains(const DreamZs& dream);
    const std::vector<Histogram>& histograms() const { return mHistograms; }
    int neededHeight() const;

private:
    std::vector<Histogram> mHistograms;
};

} // namespace kestrin
