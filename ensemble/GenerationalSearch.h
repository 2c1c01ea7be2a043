// An optimiser or sampler as a fit's folder runs it: it asks for a generation of points at a
// time, is told their values, and its whole state is a text the folder keeps between
// generations. SCE-UA is one; a sampler plugs in the same way.
#pragma once

#include "ensemble/FitSetup.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class GenerationalSearch {
public:
    virtual ~GenerationalSearch() = default;

    // The points of the next generation; empty once ended.
    virtual const std::vector<std::vector<double>>& pending() const = 0;
    // The value of each pending point, in its order; not a number for a failed evaluation.
    virtual void tell(std::span<const double> values) = 0;

    virtual bool ended() const = 0;
    // Why it ended, in words; empty while it runs.
    virtual std::string ending() const = 0;
    virtual std::size_t evaluations() const = 0;
    // The best point so far and its value (a minimum), or an empty point before any.
    virtual const std::vector<double>& best() const = 0;
    virtual double bestValue() const = 0;

    virtual std::string state() const = 0;
};

// A new search of the set-up's method within the bounds. Throws std::invalid_argument.
std::unique_ptr<GenerationalSearch> startSearch(const FitSetup& setup, std::vector<double> lower,
                                                std::vector<double> upper);
// A search read back from its state. Throws StateTextError.
std::unique_ptr<GenerationalSearch> searchFromState(const FitSetup& setup, std::string_view state);

} // namespace kestrin
