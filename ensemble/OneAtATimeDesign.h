// SPDX-License-Identifier: GPL-3.0-or-later
// The one-at-a-time design: every parameter at its median, then each factor in turn at the
// quantiles of sigma = -3, -2, -1, 1, 2, 3 of its distribution with the others at their medians;
// 6k + 1 runs.
#pragma once

#include "ensemble/Factors.h"
#include "ensemble/UnitDesign.h"

#include <array>

namespace kestrin {

// The standard normal's distribution function at sigma = -3, -2, -1, 1, 2, 3.
inline constexpr std::array<double, 6> kSigmaQuantiles{0.0013498980316301, 0.0227501319481792, 0.158655253931457,
                                                       0.841344746068543,  0.977249868051821,  0.99865010196837};

UnitDesign oneAtATimeDesign(const Factors& factors);

} // namespace kestrin
