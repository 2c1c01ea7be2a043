// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting's random numbers and their state text.
#include "fitting/FitRandom.h"

#include <boost/random/uniform_int_distribution.hpp>
#include <cmath>
#include <locale>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace kestrin {

namespace {

std::uint64_t splitMix64(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
    x = (x ^ (x >> 27)) * 0x94d049bb133111eb;
    return x ^ (x >> 31);
}

} // namespace

std::uint64_t mixedSeed(std::uint64_t seed, std::initializer_list<std::uint64_t> keys)
{
    std::uint64_t mixed = splitMix64(seed);
    for (const std::uint64_t key : keys)
        mixed = splitMix64(mixed ^ key);
    return mixed;
}

std::size_t FitRandom::below(std::size_t count)
{
    return boost::random::uniform_int_distribution<std::size_t>(0, count - 1)(mEngine);
}

double FitRandom::normal()
{
    const double u1 = 1.0 - uniform(); // (0, 1]: the logarithm stays finite
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

std::string FitRandom::state() const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << mEngine;
    return out.str();
}

void FitRandom::restore(std::string_view text)
{
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    boost::random::mt19937_64 engine;
    in >> engine;
    // The engine's reader sets failbit at the end of the text even when it read every word, so
    // the state is trusted only when it writes back as the same text.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << engine;
    if (out.str() != text)
        throw std::runtime_error("not a random generator's state");
    mEngine = engine;
}

} // namespace kestrin
