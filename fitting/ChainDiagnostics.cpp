// SPDX-License-Identifier: GPL-3.0-or-later
// R-hat and the effective sample size over several chains.
#include "fitting/ChainDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kestrin {

namespace {

// Measures how well several chains agree from the spread within and between them. Both public
// functions check the shape with equalLengths(), take W, B / n and var+ from variances(), and
// settle the case of no spread before they divide by it. The sample size then walks the
// autocorrelations two lags at a time until a pair's sum is no longer positive.
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

bool equalLengths(const std::vector<std::vector<double>>& chains, std::size_t least)
{
    // Two chains and a `least` of 2 or more keep the divisors m - 1 and n - 1 in variances() above
    // zero.
    if (chains.size() < 2 || chains.front().size() < least)
        return false;
    for (const auto& chain : chains)
        if (chain.size() != chains.front().size())
            return false;
    return true;
}

double mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (const double value : values)
        sum += value;
    return sum / static_cast<double>(values.size());
}

struct Variances {
    double within = 0.0;  // W
    double between = 0.0; // B / n
    double pooled = 0.0;  // var+
};

Variances variances(const std::vector<std::vector<double>>& chains)
{
    const auto m = static_cast<double>(chains.size());
    const auto n = static_cast<double>(chains.front().size());
    std::vector<double> means;
    for (const auto& chain : chains)
        means.push_back(mean(chain));
    const double grandMean = mean(means);
    Variances v;
    for (std::size_t j = 0; j < chains.size(); ++j) {
        double squares = 0.0;
        for (const double value : chains[j])
            squares += (value - means[j]) * (value - means[j]);
        v.within += squares / (n - 1.0);
        v.between += (means[j] - grandMean) * (means[j] - grandMean);
    }
    v.within /= m;
    v.between /= m - 1.0;
    // For the chains {1, 2} and {3, 4}, W is 0.5 and the means 1.5 and 3.5 give B / n = 2, so var+
    // = 0.5 * 0.5 + 2 = 2.25 and R-hat = sqrt(4.5), about 2.12.
    v.pooled = (n - 1.0) / n * v.within + v.between;
    return v;
}

} // namespace

double gelmanRubin(const std::vector<std::vector<double>>& chains)
{
    if (!equalLengths(chains, 2))
        return kUndefined;
    const Variances v = variances(chains);
    // Chains that never move have W = 0 and would divide by zero: at one shared value they agree,
    // at different values the ratio has no bound.
    if (!(v.within > 0.0))
        return v.between > 0.0 ? std::numeric_limits<double>::infinity() : 1.0;
    return std::sqrt(v.pooled / v.within);
}

double effectiveSampleSize(const std::vector<std::vector<double>>& chains)
{
    if (!equalLengths(chains, 4))
        return kUndefined;
    const Variances v = variances(chains);
    if (!(v.pooled > 0.0))
        return kUndefined;
    const std::size_t n = chains.front().size();
    std::vector<double> means;
    for (const auto& chain : chains)
        means.push_back(mean(chain));

    // The autocovariance at lag t averaged over the chains, each with the 1/n of its length.
    const auto autocorrelation = [&](std::size_t lag) {
        // The formula below would fall short of 1 here, because W divides by n - 1 and the
        // autocovariance by n.
        if (lag == 0)
            return 1.0;
        double sum = 0.0;
        for (std::size_t j = 0; j < chains.size(); ++j) {
            double chainSum = 0.0;
            for (std::size_t i = 0; i + lag < n; ++i)
                chainSum += (chains[j][i] - means[j]) * (chains[j][i + lag] - means[j]);
            sum += chainSum / static_cast<double>(n);
        }
        const double meanAutocovariance = sum / static_cast<double>(chains.size());
        return 1.0 - (v.within - meanAutocovariance) / v.pooled;
    };

    double pairs = 0.0;
    double previousPair = std::numeric_limits<double>::infinity();
    // Both lags of a pair need at least one product: 5 values give the pairs 0 and 1, then 2 and
    // 3, and lag 4 is left out.
    for (std::size_t lag = 0; lag + 1 < n; lag += 2) {
        double pair = autocorrelation(lag) + autocorrelation(lag + 1);
        if (!(pair > 0.0))
            break;
        pair = std::min(pair, previousPair);
        pairs += pair;
        previousPair = pair;
    }
    // sum over t >= 0 of the pairs is 1 + 2 sum over t >= 1, as rho_0 counts once.
    const double autocorrelationTime = 2.0 * pairs - 1.0;
    return static_cast<double>(chains.size() * n) / autocorrelationTime;
}

} // namespace kestrin
