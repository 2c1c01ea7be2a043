// SPDX-License-Identifier: GPL-3.0-or-later
// A series of an ensemble over time: the median of the members that ran to their end, the
// bands that hold the middle 50 % and 95 % of them shaded, the base run drawn over them and
// any member picked from the table.
#pragma once

#include "ensemble/SeriesBands.h"

#include <qcustomplot.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {

class BandsChart final : public QCustomPlot {
    Q_OBJECT
public:
    explicit BandsChart(QWidget* parent = nullptr);

    // The bands of the series `symbol`, named on the left axis with its units from the model's
    // catalogue, over the model's time unit.
    void showBands(const SeriesBands& bands, const std::string& symbol);
    // The base run's values at its times; empty for none.
    // `label` names it in the legend; empty for "Base run".
    void setBaseRun(const std::vector<double>& times, const std::vector<double>& values, const QString& label = {});
    // Members picked from the table, each with its values at the bands' times.
    void setPickedMembers(const std::vector<std::pair<std::size_t, std::vector<double>>>& members);
    // An empty chart saying why there are no bands yet.
    void showWaiting(const QString& why);

    // The graph of that name: "q2.5", "q25", "median", "q75", "q97.5", "base", "member N".
    QCPGraph* graphNamed(const QString& name);

private:
    void rescale();

    QCPTextElement* mTitle = nullptr;
    QCPItemText* mWaiting = nullptr;
    std::array<QCPGraph*, 5> mQuantiles{};
    QCPGraph* mBase = nullptr;
    std::vector<QCPGraph*> mPicked;
    std::vector<double> mTimes;
};

} // namespace kestrin
