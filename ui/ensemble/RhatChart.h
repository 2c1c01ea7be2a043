// SPDX-License-Identifier: GPL-3.0-or-later
// R-hat over the generations as a chart: a line per factor, with the 1.1 and 1.2 marks that say
// whether the chains have converged.
#pragma once

#include "fitting/RhatHistory.h"
#include "ui/ensemble/PanelChart.h"

#include <string>
#include <vector>

namespace kestrin {

class RhatChart final : public PanelChart {
    Q_OBJECT
public:
    explicit RhatChart(QWidget* parent = nullptr);

    void showHistory(const RhatHistory& history, const std::vector<std::string>& factors);
};

} // namespace kestrin
