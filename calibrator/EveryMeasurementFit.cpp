// Every measurement of a calibration against one more run of each treatment.
#include "calibrator/EveryMeasurementFit.h"

#include "calibrator/BatchFile.h"
#include "engine/OutputLineObserver.h"
#include "engine/RunController.h"
#include "engine/RunFeedback.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace kestrin {

namespace {

// The segment a day belongs to: days 1 to 365 the first, 366 to 730 the second, ...
long segmentOf(int day)
{
    return day <= 0 ? 0 : (day + 364) / 365;
}

// One treatment's measurements as series, one per state in the order the states first appear,
// and the state and place each measured value goes to.
struct TreatmentSeries {
    std::vector<MeasuredSeries> series;
    std::vector<int> stateIndices;                      // per series
    std::multimap<int, std::pair<int, int>> byDay;      // day -> (series, value index)
};

TreatmentSeries seriesOf(int treatment, const TMeasurementStore& store)
{
    TreatmentSeries result;
    for (int r = 1; r <= store.MeasCount(); ++r) {
        const TMeasRecord& record = store.record(r);
        for (int k = 1; k <= record.count; ++k) {
            const int s = record.StateIndex[static_cast<std::size_t>(k)];
            auto found = std::find(result.stateIndices.begin(), result.stateIndices.end(), s);
            if (found == result.stateIndices.end()) {
                result.stateIndices.push_back(s);
                result.series.push_back({std::to_string(treatment), StateArray[s].symbol, {}, {}});
                found = result.stateIndices.end() - 1;
            }
            const auto i = static_cast<std::size_t>(found - result.stateIndices.begin());
            result.byDay.emplace(record.Time, std::make_pair(static_cast<int>(i),
                                                             static_cast<int>(result.series[i].values.size())));
            result.series[i].days.push_back(record.Time);
            result.series[i].values.push_back(record.value(s));
        }
    }
    return result;
}

// Takes the measured states' values from the output lines of the measured days.
class MeasuredDayRecorder final : public OutputLineObserver {
public:
    MeasuredDayRecorder(const TreatmentSeries& series, SimulatedSeries& simulated, std::vector<std::vector<bool>>& taken)
        : mSeries(series), mSimulated(simulated), mTaken(taken)
    {
    }
    void outputLine(double time) override
    {
        const double day = std::nearbyint(time);
        if (day != time)
            return;
        const auto [begin, end] = mSeries.byDay.equal_range(static_cast<int>(day));
        for (auto it = begin; it != end; ++it) {
            const auto [series, index] = it->second;
            const int s = mSeries.stateIndices[static_cast<std::size_t>(series)];
            mSimulated[static_cast<std::size_t>(series)][static_cast<std::size_t>(index)] = StateArray[s].value;
            mTaken[static_cast<std::size_t>(series)][static_cast<std::size_t>(index)] = true;
        }
    }

private:
    const TreatmentSeries& mSeries;
    SimulatedSeries& mSimulated;
    std::vector<std::vector<bool>>& mTaken;
};

// The model's globals a run changes, put back however the runs end.
class RunGlobalsKeeper {
public:
    RunGlobalsKeeper()
        : mStates(StateArray), mDrivers(DriverArray), mOptions(CurrentOptions), mStart(StartTime), mStop(StopTime),
          mCurrent(CurrentTime), mDriverFile(DriverFileName), mOutputFile(OutputFileName)
    {
    }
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

struct BatchTreatment {
    int number = 0;
    std::string driverFile;
    double start = 0.0;
    double stop = 0.0;
    TRunOptions options;
    statearray states;
};

std::vector<BatchTreatment> readTreatments(const std::string& batchFile, const statearray& startStates)
{
    struct BatchCloser {
        ~BatchCloser() { CloseBatchFile(); }
    } closer;
    OpenBatchFile(batchFile);
    const std::string folder = std::filesystem::path(batchFile).parent_path().string();
    std::vector<BatchTreatment> treatments;
    for (;;) {
        BatchTreatment treatment;
        treatment.states = startStates;
        for (int j = 1; j <= ModelDef.numstate; ++j)
            treatment.states[j].reset = treatment.states[j].holdconstant = false;
        treatment.options = DefaultOptions;
        std::string paramFile, outputFile;
        if (!ReadBatchLine(paramFile, treatment.driverFile, outputFile, treatment.start, treatment.stop,
                           treatment.states, treatment.options))
            break;
        treatment.driverFile = inBatchFolder(folder, treatment.driverFile);
        treatment.number = GetTreatment(outputFile);
        treatment.options.StepCounter = DefaultOptions.StepCounter;
        treatment.options.OutputCounter = DefaultOptions.OutputCounter;
        treatments.push_back(std::move(treatment));
    }
    return treatments;
}

} // namespace

UncomparedMeasurements uncomparedMeasurements(const MeasurementStores& stores)
{
    UncomparedMeasurements result;
    for (const TMeasurementStore& store : stores)
        for (int r = 1; r <= store.MeasCount(); ++r) {
            const TMeasRecord& record = store.record(r);
            result.total += record.count;
            // The lines of a treatment come in the order of their days.
            if (r < store.MeasCount() && segmentOf(store.record(r + 1).Time) == segmentOf(record.Time))
                result.values += record.count;
        }
    return result;
}

std::string uncomparedMeasurementsNotice(const UncomparedMeasurements& uncompared)
{
    if (uncompared.values == 0)
        return {};
    return "Of the " + std::to_string(uncompared.total) + " measured values, " + std::to_string(uncompared.values) +
           (uncompared.values == 1 ? " is" : " are") +
           " not compared: of a treatment's measurements in one segment (the segments end on days 365, 730, "
           "1095, ...) only the latest is.";
}

std::string uncomparedMeasurementsNotice(const std::string& measuredFile)
{
    try {
        MeasurementStores stores;
        GetAllMeasurements(measuredFile, stores);
        return uncomparedMeasurementsNotice(uncomparedMeasurements(stores));
    } catch (const std::exception&) {
        return {};
    }
}

std::string everyMeasurementFitText(const std::string& batchFile, const std::string& measuredFile,
                                    const statearray& startStates)
{
    try {
        return "Fit of the parameters reached to every measurement (one more run of each treatment):\n" +
               fitStatisticsText(fitOverEveryMeasurement(batchFile, measuredFile, startStates));
    } catch (const std::exception& error) {
        return std::string("The fit to every measurement could not be computed: ") + error.what() + '\n';
    }
}

std::vector<FitStatisticsRow> fitOverEveryMeasurement(const std::string& batchFile, const std::string& measuredFile,
                                                      const statearray& startStates)
{
    MeasurementStores stores;
    GetAllMeasurements(measuredFile, stores);
    const std::vector<BatchTreatment> treatments = readTreatments(batchFile, startStates);

    std::vector<MeasuredSeries> measured;
    SimulatedSeries simulated;
    RunGlobalsKeeper keeper;
    RunController controller;
    for (const BatchTreatment& treatment : treatments) {
        if (treatment.number < 1 || treatment.number > MaxTreatments)
            continue;
        const TreatmentSeries series = seriesOf(treatment.number, stores[static_cast<std::size_t>(treatment.number)]);
        if (series.series.empty())
            continue;
        SimulatedSeries values;
        std::vector<std::vector<bool>> taken;
        for (const MeasuredSeries& s : series.series) {
            values.emplace_back(s.values.size(), 0.0);
            taken.emplace_back(s.values.size(), false);
        }
        MeasuredDayRecorder recorder(series, values, taken);
        controller.sendOutputTo(&recorder);

        StateArray = treatment.states;
        DriverFileName = treatment.driverFile;
        StartTime = treatment.start;
        StopTime = treatment.stop;
        CurrentOptions = treatment.options;
        // A line every day, whatever output the treatment's file keeps.
        CurrentOptions.OutputTimeStep = 1.0;
        CurrentOptions.OutputOffset = DefaultOptions.OutputOffset;
        CurrentOptions.OutputEndOfRunOnly = false;
        CurrentOptions.AppendOutput = false;
        SilentRunFeedback feedback;
        controller.run(feedback);
        controller.sendOutputTo(nullptr);

        for (std::size_t i = 0; i < series.series.size(); ++i) {
            MeasuredSeries kept{series.series[i].treatment, series.series[i].state, {}, {}};
            std::vector<double> keptValues;
            for (std::size_t j = 0; j < taken[i].size(); ++j)
                if (taken[i][j]) {
                    kept.days.push_back(series.series[i].days[j]);
                    kept.values.push_back(series.series[i].values[j]);
                    keptValues.push_back(values[i][j]);
                }
            measured.push_back(std::move(kept));
            simulated.push_back(std::move(keptValues));
        }
    }
    return fitStatisticsTable(measured, simulated);
}

} // namespace kestrin
