// SPDX-License-Identifier: GPL-3.0-or-later
// Estimating Sobol' indices over the complete base points of a Saltelli design.
#include "ensemble/SobolIndices.h"

#include "ensemble/BootstrapSpread.h"
#include "ensemble/SaltelliDesign.h"
#include "ensemble/SeededRandom.h"

#include <cmath>
#include <numeric>
#include <vector>

namespace kestrin {

namespace {

// The outputs of the kept base points, block by block: A, AB_j, [BA_j], B.
class SaltelliOutputs {
public:
    SaltelliOutputs(int factors, bool secondOrder) : mFactors(factors), mSecondOrder(secondOrder) {}

    // Takes one whole block of saltelliBlockSize values at a time: count() and the accessors below
    // find base points by position alone.
    void add(std::span<const double> block) { mBlocks.insert(mBlocks.end(), block.begin(), block.end()); }

    // Shifts and scales the outputs to mean 0 and standard deviation 1, as SALib does: the
    // indices do not change, but the first-order estimator's products no longer carry the
    // output's mean, whose rounding would otherwise swamp a small variance.
    void standardise()
    {
        double mean = 0.0;
        for (double y : mBlocks)
            mean += y;
        // Needs at least one block, as the mean of none would be 0 / 0; sobolIndices returns
        // before this when every block was dropped.
        mean /= static_cast<double>(mBlocks.size());
        double squares = 0.0;
        for (double y : mBlocks)
            squares += (y - mean) * (y - mean);
        const double deviation = std::sqrt(squares / static_cast<double>(mBlocks.size()));
        for (double& y : mBlocks)
            y = deviation > 0.0 ? (y - mean) / deviation : 0.0;
    }
    std::size_t count() const { return mBlocks.size() / blockSize(); }

    double a(std::size_t i) const { return mBlocks[i * blockSize()]; }
    double ab(std::size_t i, int j) const { return mBlocks[i * blockSize() + 1 + static_cast<std::size_t>(j)]; }
    // Exists only in second-order designs. With 3 factors a block holds 8 values: A at 0, AB at 1
    // to 3, BA at 4 to 6 and B at 7, so ba(i, 1) reads offset 5.
    double ba(std::size_t i, int j) const
    {
        return mBlocks[i * blockSize() + 1 + static_cast<std::size_t>(mFactors + j)];
    }
    double b(std::size_t i) const { return mBlocks[i * blockSize() + blockSize() - 1]; }

    // Every index, S1 and ST by factor then S2 by pair, over the base points `sample`.
    void estimate(const std::vector<std::size_t>& sample, std::vector<double>& out) const
    {
        // A bootstrap sample repeats some base points and misses others, so mean and variance are
        // taken again from the sample itself, over its A and B outputs: 2n values.
        const auto n = static_cast<double>(sample.size());
        double mean = 0.0;
        for (std::size_t i : sample)
            mean += a(i) + b(i);
        mean /= 2.0 * n;
        double variance = 0.0;
        for (std::size_t i : sample)
            variance += (a(i) - mean) * (a(i) - mean) + (b(i) - mean) * (b(i) - mean);
        variance /= 2.0 * n;

        out.clear();
        for (int j = 0; j < mFactors; ++j) {
            double first = 0.0;
            double total = 0.0;
            for (std::size_t i : sample) {
                // B and AB_j share only factor j's column, so this product averages to the
                // variance that factor j explains alone.
                first += b(i) * (ab(i, j) - a(i));
                // A and AB_j differ only in factor j; their mean squared difference is twice the
                // variance j takes part in, hence the 0.5 below.
                total += (a(i) - ab(i, j)) * (a(i) - ab(i, j));
            }
            out.push_back(first / n / variance);
            out.push_back(0.5 * total / n / variance);
        }
        if (!mSecondOrder)
            return;
        for (int j = 0; j < mFactors; ++j)
            for (int k = j + 1; k < mFactors; ++k) {
                double joint = 0.0;
                for (std::size_t i : sample)
                    joint += ba(i, j) * ab(i, k) - a(i) * b(i);
                // The joint term holds both factors' own effects as well as their interaction, so
                // both S1 are taken off. S1 of factor j lies at out[2j], with ST after it: the
                // pair (1, 2) subtracts out[2] and out[4].
                out.push_back(joint / n / variance - out[2 * static_cast<std::size_t>(j)]
                              - out[2 * static_cast<std::size_t>(k)]);
            }
    }

private:
    std::size_t blockSize() const { return saltelliBlockSize(mFactors, mSecondOrder); }

    int mFactors;
    bool mSecondOrder;
    std::vector<double> mBlocks;
};

bool allFinite(std::span<const double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

IndexEstimates sobolIndices(const Factors& factors, std::span<const double> outputs, bool secondOrder,
                            int resamples, std::uint64_t seed)
{
    const int g = factors.count();
    const std::size_t blockSize = saltelliBlockSize(g, secondOrder);
    IndexEstimates result;
    SaltelliOutputs kept(g, secondOrder);
    // Outputs after the last whole block are neither used nor counted as dropped: with blocks of
    // 8, 20 outputs give two blocks and leave 4 unread.
    for (std::size_t start = 0; start + blockSize <= outputs.size(); start += blockSize) {
        const auto block = outputs.subspan(start, blockSize);
        if (allFinite(block))
            kept.add(block);
        else
            ++result.blocksDropped;
    }
    result.blocksUsed = kept.count();
    if (result.blocksUsed == 0)
        return result;
    kept.standardise();

    // Each base point taken once gives the estimates themselves; the same vector is then
    // overwritten by every resampling.
    std::vector<std::size_t> sample(kept.count());
    std::iota(sample.begin(), sample.end(), std::size_t{0});
    std::vector<double> values;
    kept.estimate(sample, values);

    std::vector<std::vector<double>> resampled(values.size());
    SeededRandom random(seed);
    std::vector<double> estimate;
    for (int r = 0; r < resamples; ++r) {
        // Drawn with replacement, and as whole base points, so that the A, AB, BA and B outputs
        // compared with each other stay together.
        for (std::size_t& i : sample)
            i = random.below(kept.count());
        kept.estimate(sample, estimate);
        for (std::size_t v = 0; v < values.size(); ++v)
            resampled[v].push_back(estimate[v]);
    }

    // The interval is centred on the estimate from all kept base points, not on the mean of the
    // resamplings.
    auto add = [&](std::string factor, const char* index, std::size_t v) {
        const double half = bootstrapHalfWidth(resampled[v]);
        result.indices.push_back({std::move(factor), index, values[v], values[v] - half, values[v] + half});
    };
    // Must walk the indices in the order estimate() pushes them: for 3 factors, S1 and ST fill 0
    // to 5, then the pairs 0*1, 0*2 and 1*2 take 6 to 8.
    std::size_t v = 0;
    for (int j = 0; j < g; ++j) {
        add(factors.names[static_cast<std::size_t>(j)], "S1", v++);
        add(factors.names[static_cast<std::size_t>(j)], "ST", v++);
    }
    if (secondOrder)
        for (int j = 0; j < g; ++j)
            for (int k = j + 1; k < g; ++k)
                add(factors.names[static_cast<std::size_t>(j)] + "*" + factors.names[static_cast<std::size_t>(k)], "S2", v++);
    return result;
}

} // namespace kestrin
