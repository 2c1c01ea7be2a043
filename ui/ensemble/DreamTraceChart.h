// SPDX-License-Identifier: GPL-3.0-or-later
// The traces of a DREAM(ZS) run: each factor's value over the generations, one plot per factor
// stacked, the chains in colours of their own and the burn-in (the first half) shaded.
#pragma once

#include "fitting/DreamZs.h"
#include "ui/ensemble/PanelChart.h"

namespace kestrin {

class DreamTraceChart final : public PanelChart {
    Q_OBJECT
public:
    explicit DreamTraceChart(QWidget* parent = nullptr);

    void showChains(const DreamZs& dream);
    // The height the plots need to be read, for a scroll area or a picture file.
    int neededHeight() const;
};

// The colour of chain `chain` (from 0), shared by the views.
QColor chainColour(std::size_t chain);

} // namespace kestrin
