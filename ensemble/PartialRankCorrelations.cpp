// SPDX-License-Identifier: GPL-3.0-or-later
// PRCC from the inverse of the parameters' rank correlations and their correlations with the output.
#include "ensemble/PartialRankCorrelations.h"

#include "ensemble/BootstrapSpread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kestrin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The inverse of a correlation matrix (n by n, row after row) by Gauss-Jordan elimination with
// partial pivoting; empty when it is singular to working precision.
std::vector<double> inverse(std::vector<double> a, std::size_t n)
{
    std::vector<double> inv(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        inv[i * n + i] = 1.0;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::abs(a[r * n + col]) > std::abs(a[pivot * n + col]))
                pivot = r;
        // Correlations are at most 1, so a pivot this small means columns that determine each other.
        if (!(std::abs(a[pivot * n + col]) > 1e-12))
            return {};
        if (pivot != col)
            for (std::size_t c = 0; c < n; ++c) {
                std::swap(a[pivot * n + c], a[col * n + c]);
                std::swap(inv[pivot * n + c], inv[col * n + c]);
            }
        const double scale = 1.0 / a[col * n + col];
        for (std::size_t c = 0; c < n; ++c) {
            a[col * n + c] *= scale;
            inv[col * n + c] *= scale;
        }
        for (std::size_t r = 0; r < n; ++r) {
            const double factor = a[r * n + col];
            if (r == col || factor == 0.0)
                continue;
            for (std::size_t c = 0; c < n; ++c) {
                a[r * n + c] -= factor * a[col * n + c];
                inv[r * n + c] -= factor * inv[col * n + c];
            }
        }
    }
    return inv;
}

} // namespace

std::vector<double> ranksOf(std::span<const double> values)
{
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<double> ranks(values.size());
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first;
        while (last + 1 < order.size() && values[order[last + 1]] == values[order[first]])
            ++last;
        const double mean = (static_cast<double>(first) + static_cast<double>(last)) / 2.0 + 1.0;
        for (std::size_t i = first; i <= last; ++i)
            ranks[order[i]] = mean;
        first = last + 1;
    }
    return ranks;
}

IndexEstimates partialRankCorrelations(const UnitDesign& values, const std::vector<std::string>& names,
                                       std::span<const double> outputs)
{
    const std::size_t k = values.columns;
    std::vector<std::size_t> kept;
    for (std::size_t m = 0; m < values.rows() && m < outputs.size(); ++m)
        if (std::isfinite(outputs[m]))
            kept.push_back(m);
    const std::size_t n = kept.size();
    IndexEstimates estimates;
    estimates.blocksUsed = n;
    estimates.blocksDropped = values.rows() - n;

    // The ranks of each column and of the output, centred and scaled to unit length, so that
    // their products are the rank correlations.
    const std::size_t width = k + 1;
    std::vector<std::vector<double>> ranks(width);
    std::vector<double> column(n);
    for (std::size_t c = 0; c < width; ++c) {
        for (std::size_t i = 0; i < n; ++i)
            column[i] = c < k ? values.row(kept[i])[c] : outputs[kept[i]];
        ranks[c] = ranksOf(column);
        const double mean = exactMean(ranks[c]);
        double squares = 0.0;
        for (double& r : ranks[c]) {
            r -= mean;
            squares += r * r;
        }
        const double length = std::sqrt(squares);
        for (double& r : ranks[c])
            r = length > 0.0 ? r / length : kNaN;
    }
    std::vector<double> correlations(k * k);
    std::vector<double> withOutput(k);
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = a; b < width; ++b) {
            double sum = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                sum += ranks[a][i] * ranks[b][i];
            if (b == k)
                withOutput[a] = sum;
            else
                correlations[a * k + b] = correlations[b * k + a] = a == b ? 1.0 : sum;
        }
    const bool defined = n > 1 && std::all_of(correlations.begin(), correlations.end(), [](double r) { return std::isfinite(r); })
                         && std::all_of(withOutput.begin(), withOutput.end(), [](double r) { return std::isfinite(r); });
    // Q, the inverse of the columns' correlations, gives the output's regression on all columns,
    // beta = Q c with R^2 = c'beta; each column's residual on the others has variance 1 / Q_jj
    // and the output's residual on the others is beta_j times it plus the regression's own,
    // so PRCC_j = beta_j / sqrt(beta_j^2 + Q_jj (1 - R^2)). Unlike the inverse of the matrix
    // with the output in it, this holds when one column determines the output (PRCC 1).
    const std::vector<double> q = defined ? inverse(correlations, k) : std::vector<double>{};
    std::vector<double> beta(q.empty() ? 0 : k, 0.0);
    double explained = 0.0;
    for (std::size_t j = 0; j < beta.size(); ++j) {
        for (std::size_t c = 0; c < k; ++c)
            beta[j] += q[j * k + c] * withOutput[c];
        explained += beta[j] * withOutput[j];
    }
    const double unexplained = std::max(0.0, 1.0 - explained);

    // Fisher's z of a partial correlation given k - 1 others has standard error 1 / sqrt(n - k - 2).
    const double freedom = static_cast<double>(n) - static_cast<double>(k) - 2.0;
    for (std::size_t c = 0; c < k; ++c) {
        SensitivityIndex index{names.at(c), "PRCC", kNaN, kNaN, kNaN};
        if (!beta.empty()) {
            const double r = beta[c] / std::sqrt(beta[c] * beta[c] + q[c * k + c] * unexplained);
            index.value = std::clamp(r, -1.0, 1.0);
            if (freedom > 0.0 && std::isfinite(index.value)) {
                const double z = std::atanh(index.value);
                const double halfWidth = kNormal975 / std::sqrt(freedom);
                index.low = std::tanh(z - halfWidth);
                index.high = std::tanh(z + halfWidth);
            }
        }
        estimates.indices.push_back(index);
    }
    return estimates;
}

} // namespace kestrin
