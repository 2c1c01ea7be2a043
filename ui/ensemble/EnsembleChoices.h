// SPDX-License-Identifier: GPL-3.0-or-later
// What the user has chosen so far for a new ensemble, without a window: the parameters to vary
// with their ranges, the method and its size, the measures and series, and what they make: the
// ranges file's text, the set-up and the number of runs.
#pragma once

#include "ensemble/EnsembleSetup.h"
#include "ensemble/Measure.h"
#include "ensemble/ParameterRange.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct ParameterChoice {
    bool varied = false;
    double value = 0.0;  // in the parameter file, which every member starts from
    double first = 0.0;  // lower bound, or mean
    double second = 0.0; // upper bound, or standard deviation
    Distribution distribution = Distribution::Uniform;
    std::string group; // kept from a loaded ranges file
};

class EnsembleChoices {
public:
    static constexpr double kDefaultPercent = 20.0;

    // `values[i]` is the value of ParamArray[i] in the parameter file, from 1; the catalogue
    // must be built. Every parameter starts unticked, within 20 % of its value.
    EnsembleChoices(std::span<const double> values, std::vector<std::string> runOptions, double startTime,
                    double stopTime);

    int parameterCount() const { return static_cast<int>(mParameters.size()) - 1; }
    // Parameters count from 1, as in ParamArray.
    const ParameterChoice& parameter(int index) const { return mParameters.at(static_cast<std::size_t>(index)); }
    void setVaried(int index, bool varied);
    void setFirst(int index, double first);
    void setSecond(int index, double second);
    // Bounds `percent` % below and above the value; for a normal distribution the value as its
    // mean with a standard deviation of `percent` % of it, for a log-normal one the value's
    // logarithm with a standard deviation of `percent` / 100.
    void setPercent(int index, double percent);
    // The percentage that setPercent would give the present range; nothing for another range.
    std::optional<double> percent(int index) const;
    // Parameters of one group move as one factor; an empty name leaves the parameter on its own.
    void setGroup(int index, std::string group);
    // A new distribution takes the range of the present percentage, or of 20 %.
    void setDistribution(int index, Distribution distribution);
    std::size_t variedCount() const;

    EnsembleMethod method = EnsembleMethod::Morris;
    std::size_t baseSamples = 64;   // Sobol'
    bool secondOrder = false;       // Sobol'
    std::size_t trajectories = 10;  // Morris
    int levels = 4;                 // Morris
    std::size_t size = 100;         // Latin hypercube
    std::uint64_t seed = 1;
    std::vector<std::string> measures;
    std::vector<std::string> series;

    double startTime() const { return mStartTime; }
    double stopTime() const { return mStopTime; }

    // The ticked parameters' ranges, in the parameters' order.
    std::vector<ParameterRange> ranges() const;
    // A ranges file for them: `symbol lower upper [group] [distribution]  # name (units)`.
    std::string rangesText() const;
    // Ticks exactly the file's parameters with its ranges. Throws EFileError as parseRanges
    // does; the choices are unchanged then.
    void loadRanges(std::string_view text, std::string_view fileName);

    // The set-up that ostrel-ensemble create makes of the same choices: only the chosen
    // method's sizes, and the run options in force.
    EnsembleSetup setup() const;
    // The number of runs the design makes; 0 while no parameter is ticked.
    std::size_t memberCount() const;
    // Why the choices cannot make an ensemble yet, for the user; nothing when they can.
    std::optional<std::string> problem() const;

    // The text ostrel-ensemble takes after --measure: SYMBOL@DAY, or SYMBOL:STAT@A-B.
    static std::string measureText(const std::string& symbol, MeasureStatistic statistic, int firstDay, int lastDay);

private:
    std::vector<ParameterChoice> mParameters; // [0] unused
    std::vector<std::string> mRunOptions;
    double mStartTime;
    double mStopTime;
};

} // namespace kestrin
