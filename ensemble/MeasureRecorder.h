// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the measures and chosen series of one run from its output lines, without an output
// file: each value as the file would hold it, so a member's numbers are those that its output
// file would give when read back.
#pragma once

#include "engine/OutputLineObserver.h"
#include "ensemble/Measure.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

class MeasureRecorder : public OutputLineObserver {
public:
    // The model must be started, and every symbol known (checkMeasure).
    MeasureRecorder(std::vector<Measure> measures, const std::vector<std::string>& seriesSymbols);

    // Forgets the last run's lines; keeps the reserved room.
    void clear();

    void outputLine(double time) override;

    // Each measure's value in the order given; NaN for a measure without a line in its period.
    std::vector<double> measureValues() const;

    // The times of the lines, and series s's value on each of them.
    const std::vector<double>& times() const { return mTimes; }
    const std::vector<double>& series(std::size_t s) const { return mSeries[s]; }
    std::size_t seriesCount() const { return mSeries.size(); }

private:
    struct Accumulator {
        double total = 0.0;
        double extreme = 0.0;
        double last = 0.0;
        std::size_t lines = 0;
    };

    std::vector<Measure> mMeasures;
    std::vector<const double*> mMeasureSources;
    std::vector<Accumulator> mAccumulators;
    std::vector<const double*> mSeriesSources;
    std::vector<double> mTimes;
    std::vector<std::vector<double>> mSeries;
};

} // namespace kestrin
