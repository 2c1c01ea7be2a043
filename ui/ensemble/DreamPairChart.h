// SPDX-License-Identifier: GPL-3.0-or-later
// The pairs of factors that move together in a DREAM(ZS) posterior: scatter plots of the draws
// after burn-in of the pairs with the largest |correlation|, largest first, each with its
// correlation.
#pragma once

#include "fitting/DreamZs.h"
#include "fitting/PosteriorDraws.h"
#include "ui/ensemble/PanelChart.h"

#include <vector>

namespace kestrin {

class DreamPairChart final : public PanelChart {
    Q_OBJECT
public:
    // Every pair up to four factors (six pairs), the three most correlated beyond.
    static constexpr std::size_t kAllPairsUpTo = 4;
    static constexpr std::size_t kPairsOfMany = 3;

    explicit DreamPairChart(QWidget* parent = nullptr);

    void showChains(const DreamZs& dream);
    const std::vector<FactorPair>& pairs() const { return mPairs; }

private:
    std::vector<FactorPair> mPairs;
};

} // namespace kestrin
