// SPDX-License-Identifier: GPL-3.0-or-later
// The random numbers of the optimiser and the sampler: the same seed gives the same numbers on
// every platform, and the generator's whole state can be written out and read back.
#pragma once

#include <boost/random/mersenne_twister.hpp>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrin {

// A seed of its own for each use of one run's seed, such as one chain's draws at one generation:
// the keys mixed into it by SplitMix64 (Steele, Lea and Flood 2014), so that nearby keys give
// seeds that share nothing.
std::uint64_t mixedSeed(std::uint64_t seed, std::initializer_list<std::uint64_t> keys);

class FitRandom {
public:
    explicit FitRandom(std::uint64_t seed) : mEngine(seed) {}

    // Uniform on [0, 1), 53 random bits.
    double uniform() { return static_cast<double>(mEngine() >> 11) * 0x1p-53; }
    // Uniform on [lower, upper).
    double uniform(double lower, double upper) { return lower + (upper - lower) * uniform(); }
    // Uniform on 0 .. count - 1.
    std::size_t below(std::size_t count);
    // Standard normal, from two uniforms (Box–Muller, the second value unused so that no value is
    // carried between calls).
    double normal();

    std::string state() const;
    // Throws std::runtime_error when the text is not a generator's state.
    void restore(std::string_view text);

private:
    boost::random::mt19937_64 mEngine;
};

} // namespace kestrin
