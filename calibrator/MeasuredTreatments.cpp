// SPDX-License-Identifier: GPL-3.0-or-later
// Running a batch's treatments for the simulated values at their measured days.
#include "calibrator/MeasuredTreatments.h"

#include "calibrator/BatchFile.h"
#include "engine/OutputLineObserver.h"
#include "engine/RunFeedback.h"
#include "model/ProgramSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace kestrin {

namespace {

// The model's globals a run changes, put back however the runs end.
class RunGlobalsKeeper {
public:
    // Copies the globals on construction, so it has to exist before the first treatment overwrites
    // them; the destructor writes the copies back, also when a run throws.
    RunGlobalsKeeper()
        : mStates(StateArray), mDrivers(DriverArray), mOptions(CurrentOptions), mStart(StartTime), mStop(StopTime),
          mCurrent(CurrentTime), mDriverFile(DriverFileName), mOutputFile(OutputFileName)
    {
    }
    RunGlobalsKeeper(const RunGlobalsKeeper&) = delete;
    RunGlobalsKeeper& operator=(const RunGlobalsKeeper&) = delete;
    ~RunGlobalsKeeper()
    {
        StateArray = mStates;
        DriverArray = mDrivers;
        CurrentOptions = mOptions;
        StartTime = mStart;
        StopTime = mStop;
        CurrentTime = mCurrent;
        DriverFileName = mDriverFile;
        OutputFileName = mOutputFile;
    }

private:
    statearray mStates;
    drivearray mDrivers;
    TRunOptions mOptions;
    double mStart, mStop, mCurrent;
    std::string mDriverFile, mOutputFile;
};

} // namespace

// Takes the measured states' values from the output lines of the measured days.
class MeasuredTreatments::DayRecorder final : public OutputLineObserver {
public:
    // Holds references only: the treatment, the series' states and the results must outlive the
    // run.
    DayRecorder(const Treatment& treatment, const std::vector<int>& seriesStates, SimulatedSeries& simulated)
        : mTreatment(treatment), mSeriesStates(seriesStates), mSimulated(simulated)
    {
    }
    void outputLine(double time) override
    {
        // Lines within a day are passed over: 12.25 rounds to 12 and differs from it, while 12.0
        // is looked up as day 12.
        const double day = std::nearbyint(time);
        if (day != time)
            return;
        // A day can have several entries, one for each state measured and for each repeated line
        // of that day, and all take the current state values. A day without measurements gives an
        // empty range.
        const auto [begin, end] = mTreatment.byDay.equal_range(static_cast<int>(day));
        for (auto it = begin; it != end; ++it) {
            const auto [series, index] = it->second;
            mSimulated[series][index] = StateArray[mSeriesStates[series]].value;
        }
    }

private:
    const Treatment& mTreatment;
    const std::vector<int>& mSeriesStates;
    SimulatedSeries& mSimulated;
};

// Reads all measurements first, then goes through the batch lines and finds each treatment's store
// by the number GetTreatment gives for its output file. Positions tie the results together:
// mSeries and mSeriesStates grow in step, and byDay records the series and value index where each
// simulated number belongs. simulate sizes its result from mSeries and relies on these positions.
MeasuredTreatments::MeasuredTreatments(const std::string& batchFile, const std::string& measuredFile,
                                       const statearray& startStates)
{
    MeasurementStores stores;
    GetAllMeasurements(measuredFile, stores);
    {
        // Closes the batch file on every way out of the block. It is declared before
        // OpenBatchFile, so this also happens when opening or reading throws.
        struct BatchCloser {
            ~BatchCloser() { CloseBatchFile(); }
        } closer;
        OpenBatchFile(batchFile);
        const std::string folder = std::filesystem::path(batchFile).parent_path().string();
        for (;;) {
            // Each treatment carries the reset and hold selections of its own line only.
            Treatment treatment;
            treatment.states = startStates;
            for (int j = 1; j <= ModelDef.numstate; ++j)
                treatment.states[j].reset = treatment.states[j].holdconstant = false;
            treatment.options = DefaultOptions;
            std::string paramFile, outputFile;
            if (!ReadBatchLine(paramFile, treatment.driverFile, outputFile, treatment.start, treatment.stop,
                               treatment.states, treatment.options))
                break;
            treatment.driverFile = inBatchFolder(folder, treatment.driverFile);
            // Set after ReadBatchLine, so that these options replace whatever the batch line put
            // there.
            treatment.options.StepCounter = DefaultOptions.StepCounter;
            treatment.options.OutputCounter = DefaultOptions.OutputCounter;
            // A line every day, whatever output the treatment's own file keeps.
            treatment.options.OutputTimeStep = 1.0;
            treatment.options.OutputOffset = DefaultOptions.OutputOffset;
            treatment.options.OutputEndOfRunOnly = false;
            treatment.options.AppendOutput = false;

            const int number = GetTreatment(outputFile);
            if (number < 1 || number > MaxTreatments)
                continue;
            const TMeasurementStore& store = stores[static_cast<std::size_t>(number)];
            for (int r = 1; r <= store.MeasCount(); ++r) {
                const TMeasRecord& record = store.record(r);
                // Both ends belong to the run: with start 10 and stop 20, days 10 and 20 are kept
                // and days 9 and 21 left out.
                if (record.Time < treatment.start || record.Time > treatment.stop)
                    continue;
                for (int k = 1; k <= record.count; ++k) {
                    const int s = record.StateIndex[static_cast<std::size_t>(k)];
                    // Searches this batch line's series only, so two lines with the same treatment
                    // number get separate series.
                    auto found = std::find_if(treatment.series.begin(), treatment.series.end(),
                                              [&](std::size_t i) { return mSeriesStates[i] == s; });
                    if (found == treatment.series.end()) {
                        treatment.series.push_back(mSeries.size());
                        mSeries.push_back({std::to_string(number), StateArray[s].symbol, {}, {}});
                        mSeriesStates.push_back(s);
                        found = treatment.series.end() - 1;
                    }
                    // Taken only after the push_back on mSeries, which may move its elements and
                    // would leave an earlier reference dangling.
                    MeasuredSeries& series = mSeries[*found];
                    // The size before the value is added is the index it will get: 0 for the first
                    // measurement, 1 for the second. Adding the value first would shift every
                    // index by one.
                    treatment.byDay.emplace(record.Time, std::make_pair(*found, series.values.size()));
                    series.days.push_back(record.Time);
                    series.values.push_back(record.value(s));
                }
            }
            // A treatment with nothing to compare is dropped and never run.
            if (!treatment.series.empty())
                mTreatments.push_back(std::move(treatment));
        }
    }
}

// Keeps the series' states of a treatment on every whole day.
class MeasuredTreatments::DailyRecorder final : public OutputLineObserver {
public:
    DailyRecorder(const Treatment& treatment, const std::vector<int>& seriesStates, std::vector<DailyValues>& daily)
        : mTreatment(treatment), mSeriesStates(seriesStates), mDaily(daily)
    {
    }
    void outputLine(double time) override
    {
        if (std::nearbyint(time) != time)
            return;
        // Appends instead of filling fixed places, so a run that stops early gives shorter lists,
        // not missing numbers.
        for (const std::size_t series : mTreatment.series) {
            mDaily[series].days.push_back(time);
            mDaily[series].values.push_back(StateArray[mSeriesStates[series]].value);
        }
    }

private:
    const Treatment& mTreatment;
    const std::vector<int>& mSeriesStates;
    std::vector<DailyValues>& mDaily;
};

// The controller takes its input from the model's globals, so each treatment's settings are copied
// into them just before its run. The stored treatment is const and keeps its starting states,
// which lets the runs be repeated with other parameters.
template <typename MakeRecorder>
void MeasuredTreatments::runTreatments(MakeRecorder recorderFor)
{
    const RunGlobalsKeeper keeper;
    for (const Treatment& treatment : mTreatments) {
        auto recorder = recorderFor(treatment);
        mController.sendOutputTo(&recorder);
        StateArray = treatment.states;
        DriverFileName = treatment.driverFile;
        StartTime = treatment.start;
        StopTime = treatment.stop;
        CurrentOptions = treatment.options;
        SilentRunFeedback feedback;
        // The controller holds a pointer to the recorder, a local of this loop. It has to be
        // cleared before an exception leaves, or mController would keep pointing at a destroyed
        // object.
        try {
            mController.run(feedback);
        } catch (...) {
            mController.sendOutputTo(nullptr);
            throw;
        }
        mController.sendOutputTo(nullptr);
    }
}

SimulatedSeries MeasuredTreatments::simulate()
{
    SimulatedSeries simulated;
    // One place per measured value, filled with not a number, which stays wherever no output line
    // falls on the measured day.
    for (const MeasuredSeries& series : mSeries)
        simulated.emplace_back(series.values.size(), std::numeric_limits<double>::quiet_NaN());
    runTreatments([&](const Treatment& treatment) { return DayRecorder(treatment, mSeriesStates, simulated); });
    return simulated;
}

std::vector<MeasuredTreatments::DailyValues> MeasuredTreatments::simulateDaily()
{
    std::vector<DailyValues> daily(mSeries.size());
    for (const Treatment& treatment : mTreatments)
        for (const std::size_t series : treatment.series) {
            // Room for both end days and the line of the initial states: start 1 and stop 365 give
            // 364 + 2 = 366. max keeps a negative span from becoming a huge unsigned size.
            const auto days = static_cast<std::size_t>(std::max(0.0, treatment.stop - treatment.start) + 2);
            daily[series].days.reserve(days);
            daily[series].values.reserve(days);
        }
    runTreatments([&](const Treatment& treatment) { return DailyRecorder(treatment, mSeriesStates, daily); });
    return daily;
}

} // namespace kestrin
