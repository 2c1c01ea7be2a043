// SPDX-License-Identifier: GPL-3.0-or-later
// The choices of a new ensemble and what they make.
#include "ui/ensemble/EnsembleChoices.h"

#include "ensemble/Factors.h"
#include "ensemble/RangesFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "model/stypes.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// Bounds typed as low and high are the same range as a percentage when they differ from it by
// no more than the rounding of their 15-digit text.
bool sameNumber(double a, double b)
{
    // The tolerance is relative above 1 and fixed below it: around 2000 it is 2e-9, around 0.001
    // it stays 1e-12.
    return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The range `percent` % around the choice's value, in its distribution's terms.
void applyPercent(ParameterChoice& choice, double percent)
{
    const double v = choice.value;
    const double fraction = percent / 100;
    switch (choice.distribution) {
    case Distribution::Normal:
        // A value of -5 with 20 % gives the mean -5 and the deviation 1; the absolute value keeps
        // the deviation from going negative.
        choice.first = v;
        choice.second = std::fabs(v) * fraction;
        return;
    case Distribution::LogNormal:
        // Zero and negative values have no logarithm, so the mean stays as it was. A value of 1
        // with 20 % gives the mean 0 and the deviation 0.2.
        choice.first = v > 0 ? std::log(v) : choice.first;
        choice.second = fraction;
        return;
    case Distribution::Uniform:
    case Distribution::LogUniform:
    case Distribution::Triangular:
        break;
    }
    const double a = v * (1 - fraction);
    const double b = v * (1 + fraction);
    // For a negative value the products come out in reverse: -5 with 20 % gives a = -4 and b = -6,
    // and the range must be -6 to -4.
    choice.first = std::min(a, b);
    choice.second = std::max(a, b);
}

// Value has no name, as measureText() writes it without a statistic; it gets an empty text.
std::string_view statisticName(MeasureStatistic statistic)
{
    switch (statistic) {
    case MeasureStatistic::Mean:
        return "mean";
    case MeasureStatistic::Min:
        return "min";
    case MeasureStatistic::Max:
        return "max";
    case MeasureStatistic::Sum:
        return "sum";
    case MeasureStatistic::Last:
        return "last";
    case MeasureStatistic::Value:
        break;
    }
    return {};
}

} // namespace

EnsembleChoices::EnsembleChoices(std::span<const double> values, std::vector<std::string> runOptions, double startTime,
                                 double stopTime)
    : mParameters(static_cast<std::size_t>(ModelDef.numparam) + 1), mRunOptions(std::move(runOptions)),
      mStartTime(startTime), mStopTime(stopTime)
{
    // Entry 0 is skipped, so that an index here is the same as in ParamArray. `values` must reach
    // up to parameterCount(), as the span doesn't check it. The value is set before the
    // percentage, which is taken from it.
    for (int i = 1; i <= parameterCount(); ++i) {
        mParameters[static_cast<std::size_t>(i)].value = values[static_cast<std::size_t>(i)];
        setPercent(i, kDefaultPercent);
    }
}

void EnsembleChoices::setVaried(int index, bool varied)
{
    // at() throws std::out_of_range for an index past the end, here and in the other setters.
    mParameters.at(static_cast<std::size_t>(index)).varied = varied;
}

void EnsembleChoices::setFirst(int index, double first)
{
    mParameters.at(static_cast<std::size_t>(index)).first = first;
}

void EnsembleChoices::setSecond(int index, double second)
{
    mParameters.at(static_cast<std::size_t>(index)).second = second;
}

void EnsembleChoices::setPercent(int index, double percent)
{
    applyPercent(mParameters.at(static_cast<std::size_t>(index)), percent);
}

// Works out a percentage from the width of the range, applies it to a copy and accepts it only if
// the same range comes back. Around a value of 10, the bounds 8 and 12 give 20 %, which makes 8
// and 12 again; 8 and 14 give 30 %, which makes 7 and 13, so there is no percentage.
std::optional<double> EnsembleChoices::percent(int index) const
{
    const ParameterChoice& choice = parameter(index);
    const double v = choice.value;
    // Would divide by zero below.
    if (v == 0.0)
        return std::nullopt;
    double percent = 0.0;
    switch (choice.distribution) {
    case Distribution::Normal:
        percent = choice.second / std::fabs(v) * 100;
        break;
    case Distribution::LogNormal:
        // applyPercent() would leave the mean untouched here, so the comparison below would accept
        // any mean.
        if (v < 0)
            return std::nullopt;
        percent = choice.second * 100;
        break;
    case Distribution::Uniform:
    case Distribution::LogUniform:
    case Distribution::Triangular:
        percent = (choice.second - choice.first) / 2 / std::fabs(v) * 100;
        break;
    }
    ParameterChoice made = choice;
    applyPercent(made, percent);
    if (!sameNumber(made.first, choice.first) || !sameNumber(made.second, choice.second))
        return std::nullopt;
    return percent;
}

void EnsembleChoices::setGroup(int index, std::string group)
{
    mParameters.at(static_cast<std::size_t>(index)).group = std::move(group);
}

void EnsembleChoices::setDistribution(int index, Distribution distribution)
{
    // Read before the distribution changes, as percent() takes first and second in the present
    // distribution's terms. A uniform 8 to 12 around 10 is 20 %, and becomes a normal one with
    // mean 10 and deviation 2.
    const double present = percent(index).value_or(kDefaultPercent);
    mParameters.at(static_cast<std::size_t>(index)).distribution = distribution;
    setPercent(index, present);
}

std::size_t EnsembleChoices::variedCount() const
{
    // Leaves out the unused entry 0.
    return static_cast<std::size_t>(
        std::count_if(mParameters.begin() + 1, mParameters.end(), [](const ParameterChoice& p) { return p.varied; }));
}

std::vector<ParameterRange> EnsembleChoices::ranges() const
{
    std::vector<ParameterRange> ranges;
    for (int i = 1; i <= parameterCount(); ++i) {
        const ParameterChoice& choice = parameter(i);
        if (choice.varied)
            ranges.push_back({ParamArray[i].symbol, i, choice.first, choice.second, choice.distribution, choice.group});
    }
    return ranges;
}

std::string EnsembleChoices::rangesText() const
{
    std::string text = "# symbol lower upper [group] [distribution]; norm and lognorm: mean and standard deviation\n";
    for (const ParameterRange& range : ranges()) {
        std::string line = range.symbol;
        // Pads to 14 characters but always leaves at least one blank: a symbol of 14 characters
        // gets 15. The first bound is padded to 9 in the same way.
        line.resize(std::max<std::size_t>(line.size() + 1, 14), ' ');
        std::string first = G15(range.first).str();
        first.resize(std::max<std::size_t>(first.size() + 1, 9), ' ');
        line += first + G15(range.second).str();
        // The distribution stands after the group, so without a group NA fills that place. Uniform
        // without a group leaves both out.
        if (!range.group.empty())
            line += " " + range.group + " " + std::string(distributionKeyword(range.distribution));
        else if (range.distribution != Distribution::Uniform)
            line.append(" NA ").append(distributionKeyword(range.distribution));
        const Tparamvariable& parameter = ParamArray[range.paramIndex];
        text += line + "  # " + parameter.name + " (" + parameter.units + ")\n";
    }
    return text;
}

void EnsembleChoices::loadRanges(std::string_view text, std::string_view fileName)
{
    // Parsed before anything is touched, so an exception leaves the choices as they were.
    // Parameters that aren't in the file are unticked but keep their ranges.
    const std::vector<ParameterRange> loaded = parseRanges(text, fileName);
    for (ParameterChoice& choice : mParameters)
        choice.varied = false;
    for (const ParameterRange& range : loaded) {
        ParameterChoice& choice = mParameters.at(static_cast<std::size_t>(range.paramIndex));
        choice.varied = true;
        choice.first = range.first;
        choice.second = range.second;
        choice.distribution = range.distribution;
        choice.group = range.group;
    }
}

EnsembleSetup EnsembleChoices::setup() const
{
    EnsembleSetup setup;
    setup.method = method;
    setup.seed = seed;
    // The sizes of the other methods keep the defaults of EnsembleSetup.
    switch (method) {
    case EnsembleMethod::Sobol:
        setup.baseSamples = baseSamples;
        setup.secondOrder = secondOrder;
        break;
    case EnsembleMethod::Morris:
        setup.trajectories = trajectories;
        setup.levels = levels;
        break;
    case EnsembleMethod::LatinHypercube:
    case EnsembleMethod::MonteCarlo:
        setup.size = size;
        break;
    case EnsembleMethod::OneAtATime:
        break;
    }
    setup.runOptions = mRunOptions;
    setup.measures = measures;
    setup.series = series;
    return setup;
}

std::size_t EnsembleChoices::memberCount() const
{
    if (variedCount() == 0)
        return 0;
    // Qualified because this method's own name hides the free function.
    return kestrin::memberCount(setup(), factorsOf(ranges()));
}

// Reports the first problem found, in the order parameters, ranges, method, measures.
std::optional<std::string> EnsembleChoices::problem() const
{
    if (variedCount() == 0)
        return "Tick at least one parameter to vary.";
    // The ranges' own checks, naming the parameter: the user never sees the ranges' lines.
    const std::vector<ParameterRange> varied = ranges();
    try {
        parseRanges(rangesText(), "ranges");
    } catch (const EFileError& error) {
        const std::size_t at = error.line() >= 2 ? static_cast<std::size_t>(error.line()) - 2 : varied.size();
        if (at >= varied.size())
            return error.message() + ".";
        return varied[at].symbol + ": " + error.message() + " (\"" + error.text() + "\").";
    }
    // A normal or log-normal range has no ends, so it is refused by name here.
    if (method == EnsembleMethod::Morris)
        for (const ParameterRange& range : varied)
            if (!isBounded(range.distribution))
                return range.symbol + ": Morris screening needs bounded ranges (unif, logunif, triang).";
    if (measures.empty() && series.empty())
        return "Add at least one measure or series to keep.";
    return std::nullopt;
}

std::string EnsembleChoices::measureText(const std::string& symbol, MeasureStatistic statistic, int firstDay,
                                         int lastDay)
{
    // A single day needs no statistic and ignores lastDay: symbol X with day 10 gives X@10, while
    // the mean over days 10 to 20 gives X:mean@10-20.
    if (statistic == MeasureStatistic::Value)
        return symbol + "@" + std::to_string(firstDay);
    return symbol + ":" + std::string(statisticName(statistic)) + "@" + std::to_string(firstDay) + "-"
           + std::to_string(lastDay);
}

} // namespace kestrin
