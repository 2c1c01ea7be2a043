// SPDX-License-Identifier: GPL-3.0-or-later
// The record of a calibration run's reports.
#include "ui/calibrator/CalibrationHistory.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

namespace kestrin {

// Gathers a run's reports in two lists, stamps each entry with the current pass, and turns the
// lists into one table of text. Call clear() before a run: the states it stores decide which
// compared states segmentCompared keeps. passEnded moves the pass counter on, so reports arriving
// after it count towards the next pass. csvText merges the two lists by position, so it depends on
// comparisons and updates arriving in matching order.
void CalibrationHistory::segmentCompared(const SegmentComparison& comparison)
{
    HistoryComparison kept{mPass, comparison.treatment, comparison.measurementDay, {}};
    for (const StateComparison& state : comparison.states) {
        // A comparison left with no states is still stored, because csvText pairs comparisons with
        // updates by their place in the lists.
        if (mCalibratedStates.contains({comparison.treatment, state.stateIndex}))
            kept.states.push_back(state);
    }
    mComparisons.push_back(std::move(kept));
}

void CalibrationHistory::parametersUpdated(const ParameterUpdate& update)
{
    mUpdates.push_back({mPass, update.treatment, update.time, {update.parameters.begin(), update.parameters.end()}});
}

void CalibrationHistory::passEnded(const PassSummary& summary)
{
    // Taken from the summary, not counted here: the end of pass 3 gives 4.
    mPass = summary.pass + 1;
}

void CalibrationHistory::clear(std::set<std::pair<int, int>> calibratedStates, std::map<int, double> startValues)
{
    mCalibratedStates = std::move(calibratedStates);
    mStartValues = std::move(startValues);
    mUpdates.clear();
    mComparisons.clear();
    mPass = 1;
}

double CalibrationHistory::startValue(int entry) const
{
    const auto found = mStartValues.find(entry);
    // A missing entry and a start value of zero look the same to the caller.
    return found == mStartValues.end() ? 0.0 : found->second;
}

std::vector<std::pair<int, int>> CalibrationHistory::comparedStates() const
{
    // The set drops states repeated from pass to pass and sorts by treatment, then by state index.
    std::set<std::pair<int, int>> compared;
    for (const HistoryComparison& comparison : mComparisons) {
        for (const StateComparison& state : comparison.states)
            compared.emplace(comparison.treatment, state.stateIndex);
    }
    return {compared.begin(), compared.end()};
}

std::string CalibrationHistory::csvText() const
{
    std::string text = "Pass,Treatment,Time,Variable,Value,Measured\r\n";
    const auto lineStart = [&text](int pass, int treatment, double time, const std::string& symbol) {
        text.append(std::to_string(pass)).append(",").append(std::to_string(treatment)).append(",");
        text.append(G15(time).view()).append(",").append(symbol).append(",");
    };
    // In the order the run made them: each treatment's comparison comes before its update.
    std::size_t nextUpdate = 0;
    const auto writeUpdate = [&](const HistoryUpdate& update) {
        for (const ParameterValue& parameter : update.parameters) {
            lineStart(update.pass, update.treatment, update.time, ParamArray[parameter.paramIndex].symbol);
            // An update has no measured value, so the line ends in a comma that leaves the sixth
            // column empty.
            text.append(G15(parameter.value).view()).append(",\r\n");
        }
    };
    for (const HistoryComparison& comparison : mComparisons) {
        for (const StateComparison& state : comparison.states) {
            lineStart(comparison.pass, comparison.treatment, comparison.measurementDay,
                      StateArray[state.stateIndex].symbol);
            text.append(G15(state.simulatedInFile).view()).append(",").append(G15(state.measured).view()).append("\r\n");
        }
        // One update follows each comparison, matched by position and not by treatment or pass.
        if (nextUpdate < mUpdates.size())
            writeUpdate(mUpdates[nextUpdate++]);
    }
    // Writes the updates left over: with 3 comparisons and 5 updates, the last 2 come out here.
    while (nextUpdate < mUpdates.size())
        writeUpdate(mUpdates[nextUpdate++]);
    return text;
}

} // namespace kestrin
