// SPDX-License-Identifier: GPL-3.0-or-later
// One estimated index of one factor (or pair of factors), with its 95 % interval.
#pragma once

#include <string>

namespace kestrin {

struct SensitivityIndex {
    std::string factor; // a factor's name; two names joined by "*" for a second-order index
    std::string index;  // S1, ST, S2; mu, mu_star, sigma; sensitivity, elasticity, partial_variance
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
};

} // namespace kestrin
