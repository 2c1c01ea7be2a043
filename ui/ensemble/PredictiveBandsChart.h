// SPDX-License-Identifier: GPL-3.0-or-later
// One measured series of a sampled fit over time: the median of the posterior predictive, its
// 50 % and 95 % bands without the measurement error (darker) and its 95 % band with it
// (lighter), and the measured points.
#pragma once

#include "ensemble/PredictiveBandsFile.h"
#include "ui/ensemble/PanelChart.h"

namespace kestrin {

class PredictiveBandsChart final : public PanelChart {
    Q_OBJECT
public:
    explicit PredictiveBandsChart(QWidget* parent = nullptr);

    void showSeries(const PredictiveBands& bands, std::size_t series);
    // The graph of that name: "error q2.5", "error q97.5", "q2.5", "q25", "median", "q75",
    // "q97.5", "measured"; nullptr before a series is shown.
    QCPGraph* graphNamed(const QString& name) const;
};

// "Cf, foliage carbon, treatment 1": the state's name from the model's catalogue.
QString predictiveSeriesTitle(const PredictiveSeries& series);

} // namespace kestrin
