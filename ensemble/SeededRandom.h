// SPDX-License-Identifier: GPL-3.0-or-later
// The ensemble's random numbers: the same seed gives the same numbers on every platform, which
// the standard library's distributions do not promise.
#pragma once

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <cstddef>
#include <cstdint>

namespace kestrin {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : mEngine(seed) {}

    // Uniform on [0, 1), 53 random bits.
    double uniform() { return static_cast<double>(mEngine() >> 11) * 0x1p-53; }

    // Uniform on 0 .. count - 1.
    std::size_t below(std::size_t count)
    {
        return boost::random::uniform_int_distribution<std::size_t>(0, count - 1)(mEngine);
    }

    std::uint64_t bits() { return mEngine(); }

private:
    boost::random::mt19937_64 mEngine;
};

} // namespace kestrin
