// SPDX-License-Identifier: GPL-3.0-or-later
// Functions with known minima and densities with known moments, for the optimiser and sampler.
#pragma once

#include <cmath>
#include <numbers>
#include <span>

namespace kestrin::testfunctions {

// Minimum 3 at (0, -1) on [-2, 2]^2.
inline double goldsteinPrice(std::span<const double> v)
{
    const double x = v[0];
    const double y = v[1];
    // At (0, -1) the factor x + y + 1 is 0, so a is 1.
    const double a = 1 + (x + y + 1) * (x + y + 1) * (19 - 14 * x + 3 * x * x - 14 * y + 6 * x * y + 3 * y * y);
    // At (0, -1) this is 30 + 9 * (18 - 48 + 27) = 3, which makes the product 3.
    const double b = 30 + (2 * x - 3 * y) * (2 * x - 3 * y) * (18 - 32 * x + 12 * x * x + 48 * y - 36 * x * y + 27 * y * y);
    return a * b;
}

// Minimum -3.32237 on [0, 1]^6.
inline double hartmann6(std::span<const double> x)
{
    static constexpr double alpha[4] = {1.0, 1.2, 3.0, 3.2};
    static constexpr double a[4][6] = {
        {10, 3, 17, 3.5, 1.7, 8}, {0.05, 10, 17, 0.1, 8, 14}, {3, 3.5, 1.7, 10, 17, 8}, {17, 8, 0.05, 10, 0.1, 14}};
    static constexpr double p[4][6] = {{0.1312, 0.1696, 0.5569, 0.0124, 0.8283, 0.5886},
                                       {0.2329, 0.4135, 0.8307, 0.3736, 0.1004, 0.9991},
                                       {0.2348, 0.1451, 0.3522, 0.2883, 0.3047, 0.6650},
                                       {0.4047, 0.8828, 0.8732, 0.5743, 0.1091, 0.0381}};
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        double inner = 0.0;
        // Reads x[0] to x[5] unchecked, so the caller must pass at least six values.
        for (int j = 0; j < 6; ++j)
            inner += a[i][j] * (x[j] - p[i][j]) * (x[j] - p[i][j]);
        // Each row is a well centred on p[i]: there inner is 0 and the term gives its full
        // alpha[i]. The wells overlap, which is how the minimum gets below -3.2, the deepest
        // single well.
        sum += alpha[i] * std::exp(-inner);
    }
    return -sum;
}

// Minimum 0 at (1, ..., 1).
inline double rosenbrock(std::span<const double> x)
{
    double sum = 0.0;
    // Written as i + 1 < size because size() - 1 would wrap round for an empty span. Fewer than
    // two values give 0. In two dimensions (-1, 1) gives 0 + 4 = 4.
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
        sum += 100 * (x[i + 1] - x[i] * x[i]) * (x[i + 1] - x[i] * x[i]) + (1 - x[i]) * (1 - x[i]);
    return sum;
}

// Minimum 0 at the origin, with a great many local minima around it.
inline double griewank(std::span<const double> x)
{
    double sum = 0.0;
    double product = 1.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += x[i] * x[i] / 4000;
        // Dividing by the root of i + 1 keeps the first divisor at 1 instead of 0.
        product *= std::cos(x[i] / std::sqrt(static_cast<double>(i + 1)));
    }
    // The product of cosines is at most 1, so the result can't fall below 0; at the origin it is 1
    // + 0 - 1 = 0.
    return 1 + sum - product;
}

} // namespace kestrin::testfunctions
