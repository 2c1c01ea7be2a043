// SPDX-License-Identifier: GPL-3.0-or-later
// Taking measures and series from each output line of a run.
#include "ensemble/MeasureRecorder.h"

#include "files/FieldFormats.h"

#include <algorithm>
#include <limits>

namespace kestrin {

namespace {

// The value as the output file holds it, and as reading it back gives it: the file's digits.
double asInOutputFile(double value)
{
    return parseNumber(E13(value));
}

// The time as the output file's first column holds it.
double timeAsInOutputFile(double time)
{
    return parseNumber(G15(time));
}

} // namespace

// The accumulators are sized from mMeasures, not from the argument just moved away; this needs
// mMeasures to be declared before mAccumulators.
MeasureRecorder::MeasureRecorder(std::vector<Measure> measures, const std::vector<std::string>& seriesSymbols)
    : mMeasures(std::move(measures)), mAccumulators(mMeasures.size()), mSeries(seriesSymbols.size())
{
    // Symbols are resolved once here. An unknown one would leave a null pointer for outputLine to
    // read through, hence the check beforehand.
    for (const Measure& measure : mMeasures)
        mMeasureSources.push_back(modelVariable(measure.symbol));
    for (const std::string& symbol : seriesSymbols)
        mSeriesSources.push_back(modelVariable(symbol));
}

void MeasureRecorder::clear()
{
    std::fill(mAccumulators.begin(), mAccumulators.end(), Accumulator{});
    mTimes.clear();
    // Only the inner vectors are emptied: the outer one keeps its size, since outputLine indexes
    // it by series.
    for (auto& values : mSeries)
        values.clear();
}

void MeasureRecorder::outputLine(double time)
{
    // The period is compared with the rounded time, so a step that misses a day by less than the
    // file's digits show still counts for that day.
    const double day = timeAsInOutputFile(time);
    for (std::size_t m = 0; m < mMeasures.size(); ++m) {
        const Measure& measure = mMeasures[m];
        if (day < measure.firstDay || day > measure.lastDay)
            continue;
        const double value = asInOutputFile(*mMeasureSources[m]);
        Accumulator& a = mAccumulators[m];
        // The first line sets the extreme, as the initial 0 would win over a minimum of positive
        // values or a maximum of negative ones.
        if (a.lines == 0)
            a.extreme = value;
        else if (measure.statistic == MeasureStatistic::Min)
            a.extreme = std::min(a.extreme, value);
        else if (measure.statistic == MeasureStatistic::Max)
            a.extreme = std::max(a.extreme, value);
        a.total += value;
        a.last = value;
        ++a.lines;
    }
    // Times are kept only along with series; without any, times() stays empty.
    if (mSeriesSources.empty())
        return;
    mTimes.push_back(day);
    for (std::size_t s = 0; s < mSeriesSources.size(); ++s)
        mSeries[s].push_back(asInOutputFile(*mSeriesSources[s]));
}

std::vector<double> MeasureRecorder::measureValues() const
{
    std::vector<double> values;
    for (std::size_t m = 0; m < mMeasures.size(); ++m) {
        const Accumulator& a = mAccumulators[m];
        // A run that stopped before the period leaves no line; the NaN makes MemberRunner mark an
        // otherwise finished member as failed.
        if (a.lines == 0) {
            values.push_back(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        switch (mMeasures[m].statistic) {
        case MeasureStatistic::Value:
        case MeasureStatistic::Last:
            values.push_back(a.last);
            break;
        case MeasureStatistic::Mean:
            // The mean is over lines, not weighted by time: 2, 4 and 9 give 5 however far apart
            // they lie.
            values.push_back(a.total / static_cast<double>(a.lines));
            break;
        case MeasureStatistic::Sum:
            values.push_back(a.total);
            break;
        case MeasureStatistic::Min:
        case MeasureStatistic::Max:
            values.push_back(a.extreme);
            break;
        }
    }
    return values;
}

} // namespace kestrin
