// SPDX-License-Identifier: GPL-3.0-or-later
// The treatments of a batch file with the measurements of a measured-data file, as a fit
// evaluates them: every treatment run from its start to its stop with the parameters in
// ParamArray, from the batch's initial states, and the simulated values taken at every measured
// day, with no output file written.
#pragma once

#include "calibrator/MeasuredData.h"
#include "engine/RunController.h"
#include "fitting/MeasuredSeries.h"
#include "model/RunOptions.h"
#include "model/stypes.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {

class MeasuredTreatments {
public:
    // Reads the batch file's treatments (drivers, times, run options, state selections) and the
    // measured data; the states start from `startStates`. A measurement of a treatment the batch
    // does not run, or on a day outside its run, is left out. Throws the readers' errors.
    MeasuredTreatments(const std::string& batchFile, const std::string& measuredFile, const statearray& startStates);

    // Every measurement compared: one series per treatment and state, in batch-line order, each
    // state in the order of its first measurement.
    const std::vector<MeasuredSeries>& series() const { return mSeries; }

    // Runs every treatment with ParamArray as it stands. A measured day the run did not reach
    // (it stopped at steady state) is not a number. The model's globals are as they were
    // afterwards. Throws the runs' errors.
    SimulatedSeries simulate();

    // A state's simulated value on every day of its treatment's run.
    struct DailyValues {
        std::vector<double> days;
        std::vector<double> values;
    };
    // Runs every treatment as simulate() does, keeping for each series its state on every whole
    // day of the run, from the line of the initial states (the day before the start) on, in the
    // order of series(). Throws the runs' errors.
    std::vector<DailyValues> simulateDaily();

private:
    struct Treatment {
        std::string driverFile;
        double start = 0.0;
        double stop = 0.0;
        TRunOptions options;
        statearray states;
        std::vector<std::size_t> series;                           // into mSeries
        std::multimap<int, std::pair<std::size_t, std::size_t>> byDay; // day -> (series, value)
    };
    class DayRecorder;
    class DailyRecorder;
    // Runs each treatment with its output lines sent to the observer `recorderFor` makes for it.
    template <typename MakeRecorder>
    void runTreatments(MakeRecorder recorderFor);

    std::vector<Treatment> mTreatments;
    std::vector<MeasuredSeries> mSeries;
    std::vector<int> mSeriesStates; // the state index of each series
    RunController mController;
};

} // namespace kestrin
