// SPDX-License-Identifier: GPL-3.0-or-later
// Every measurement of a calibration against one more run of each treatment.
#include "calibrator/EveryMeasurementFit.h"

#include "calibrator/MeasuredTreatments.h"

#include <cmath>

namespace kestrin {

namespace {

// The segment a day belongs to: days 1 to 365 the first, 366 to 730 the second, ...
long segmentOf(int day)
{
    // Integer division rounds up to the segment: day 365 gives 729 / 365 = 1 and day 366 gives 730
    // / 365 = 2. Days of 0 or less share segment 0.
    return day <= 0 ? 0 : (day + 364) / 365;
}

} // namespace

// A record counts as not compared when the next record of the same store lies in the same segment.
// Days 100, 200 and 400 fall in segments 1, 1 and 2, so only the values of day 100 are counted.
// Looking one record ahead is enough only because the days are in order.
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

// A measured file that cannot be read gives an empty notice, the same result as a file with
// nothing to report.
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

// A failure while running or comparing becomes part of the returned text, so a std::exception here
// does not reach the caller.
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
    MeasuredTreatments treatments(batchFile, measuredFile, startStates);
    // The simulated values line up with treatments.series() by position: series i, day j. The
    // loops below index both with the same numbers and rely on this.
    const SimulatedSeries simulated = treatments.simulate();
    // A day the run did not reach has nothing to compare.
    std::vector<MeasuredSeries> measured;
    SimulatedSeries compared;
    for (std::size_t i = 0; i < simulated.size(); ++i) {
        const MeasuredSeries& series = treatments.series()[i];
        MeasuredSeries kept{series.treatment, series.state, {}, {}};
        std::vector<double> values;
        // NaN marks a day without a simulated value. Its measurement is dropped together with it,
        // so the kept values still pair up one to one.
        for (std::size_t j = 0; j < simulated[i].size(); ++j)
            if (!std::isnan(simulated[i][j])) {
                kept.days.push_back(series.days[j]);
                kept.values.push_back(series.values[j]);
                values.push_back(simulated[i][j]);
            }
        // A series is added even when none of its days were kept, so measured and compared have
        // the same length and order for fitStatisticsTable.
        measured.push_back(std::move(kept));
        compared.push_back(std::move(values));
    }
    return fitStatisticsTable(measured, compared);
}

} // namespace kestrin
