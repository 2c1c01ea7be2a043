// The summary of a calibration.
#include "calibrator/CalibrationSummary.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

#include <algorithm>

namespace kestrin {

void CalibrationSummary::runStarting(double, double)
{
    mStarted = true;
    mStarts.clear();
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& entry = mSet.CalSet[e];
        if (entry.Valid)
            mStarts.emplace_back(entry.ParamIndex, ParamArray[entry.ParamIndex].value);
    }
}

void CalibrationSummary::passEnded(const PassSummary& summary)
{
    mPasses = summary.pass;
    mLastMaxChange = summary.maxChange;
}

CalibrationSummary::Ending CalibrationSummary::endingOf(const CalibrationOptions& options,
                                                      const CalibrationResult& result)
{
    if (result.cancelled)
        return Ending::Cancelled;
    if (options.loopContinuously && result.maxChange >= options.stopCriterion)
        return Ending::CriterionNotMet;
    return Ending::Done;
}

std::string CalibrationSummary::criterionNotMetText() const
{
    return std::to_string(mPasses) + (mPasses == 1 ? " pass" : " passes")
           + " without meeting the stop criterion: the largest change of the last pass was "
           + std::string(formatGeneral(mLastMaxChange * 100, 6).view()) + " %, the criterion "
           + std::string(formatGeneral(mStopCriterion * 100, 6).view()) + " %";
}

std::string CalibrationSummary::text(Ending ending, const std::vector<std::string>& filesWritten,
                                     const std::vector<std::string>& notes) const
{
    const std::string passes = std::to_string(mPasses) + (mPasses == 1 ? " pass" : " passes");
    const std::string largest =
        "the largest change in the last " + std::string(ending == Ending::Done ? "" : "complete ") + "pass was "
        + std::string(formatGeneral(mLastMaxChange * 100, 6).view()) + " %";
    std::string text;
    switch (ending) {
    case Ending::Done:
        text = "Calibration done: " + passes + "; " + largest + ".";
        break;
    case Ending::CriterionNotMet:
        text = "Calibration ended after " + criterionNotMetText() + ".";
        break;
    case Ending::Cancelled:
    case Ending::Failed:
        text = std::string(ending == Ending::Cancelled ? "Calibration cancelled" : "Calibration ended by an error")
               + " in pass " + std::to_string(mPasses + 1) + " (" + passes + " complete"
               + (mPasses > 0 ? "; " + largest : "") + ").";
        break;
    }
    for (const std::string& note : notes)
        text += "\n" + note;
    text += "\nParameters:";
    for (const auto& [index, start] : mStarts) {
        text += "\n  " + ParamArray[index].symbol + ": start " + G15(start).str() + ", reached "
                + G15(ParamArray[index].value).str();
    }
    text += "\nFiles written:";
    for (const std::string& file : filesWritten)
        text += "\n  " + file;
    return text;
}

} // namespace kestrin
