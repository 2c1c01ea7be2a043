// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of a calibration.
#include "calibrator/CalibrationSummary.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

#include <algorithm>

namespace kestrin {

// Collects what a calibration run reports through its observer calls and turns it into progress
// and closing text. runStarting comes first, because it empties the parameter list and the
// convergence watch and takes the start values out of ParamArray before the passes move them. Each
// passEnded then replaces the pass count and the largest change. text() sets the stored start
// values beside whatever ParamArray holds at the moment it is called, so it has to be called
// before those values are replaced.
void CalibrationSummary::runStarting(double, double)
{
    mStarted = true;
    mStarts.clear();
    mConvergence.clear();
    // A parameter that several entries move is listed once, with the states it answers.
    std::vector<int> entriesOfParameter;
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& entry = mSet.CalSet[e];
        if (!entry.Valid)
            continue;
        const std::string state = entry.StateSymbol + " of treatment " + std::to_string(entry.Treatment);
        // Parameters are matched by index, and a linear search will do because there are at most
        // 65 entries.
        const auto listed = std::find_if(mStarts.begin(), mStarts.end(),
                                         [&](const CalibratedParameter& p) { return p.index == entry.ParamIndex; });
        if (listed == mStarts.end()) {
            mStarts.push_back({entry.ParamIndex, ParamArray[entry.ParamIndex].value, state});
            entriesOfParameter.push_back(1);
        } else {
            listed->answers += ", " + state;
            // The counts run parallel to mStarts, so both vectors must grow together. If two valid
            // entries move one parameter, its count is 2 and its answers read "A of treatment 1, B
            // of treatment 2".
            ++entriesOfParameter[static_cast<std::size_t>(listed - mStarts.begin())];
        }
    }
    // The states were gathered for every parameter, since a second entry could still turn up.
    // Emptying them for a count of 1 makes text() leave out "moved against".
    for (std::size_t i = 0; i < mStarts.size(); ++i) {
        if (entriesOfParameter[i] == 1)
            mStarts[i].answers.clear();
    }
}

void CalibrationSummary::passEnded(const PassSummary& summary)
{
    mPasses = summary.pass;
    mLastMaxChange = summary.maxChange;
    mConvergence.passEnded(summary.pass, summary.maxChange);
}

std::string CalibrationSummary::progressText() const
{
    // Before the first pass ends there is no largest change to show.
    if (mPasses == 0)
        return "Calibrating: pass 1.";
    // mPasses counts completed passes, so the running one is one higher: with 3 complete, the text
    // names pass 4 and gives the change of pass 3. Changes are held as fractions and multiplied by
    // 100 for display.
    std::string text = "Calibrating: pass " + std::to_string(mPasses + 1) + "; the largest change in pass "
                       + std::to_string(mPasses) + " was " + std::string(formatGeneral(mLastMaxChange * 100, 6).view())
                       + " %.";
    if (!convergenceWarning().empty())
        text += "\n" + convergenceWarning();
    return text;
}

CalibrationSummary::Ending CalibrationSummary::endingOf(const CalibrationOptions& options,
                                                      const CalibrationResult& result)
{
    if (result.cancelled)
        return Ending::Cancelled;
    // A change equal to the criterion does not meet it: 0.01 against 0.01 is CriterionNotMet.
    // Without looping the criterion plays no part.
    if (options.loopContinuously && result.maxChange >= options.stopCriterion)
        return Ending::CriterionNotMet;
    return Ending::Done;
}

// The criterion shown is the one given to setStopCriterion, and stays 0 until that is called.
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
        // The pass broken off is the one after the last completed: with 2 complete this reads "in
        // pass 3 (2 passes complete; ...)". With none complete, the largest change is left out.
        text = std::string(ending == Ending::Cancelled ? "Calibration cancelled" : "Calibration ended by an error")
               + " in pass " + std::to_string(mPasses + 1) + " (" + passes + " complete"
               + (mPasses > 0 ? "; " + largest : "") + ").";
        break;
    }
    if (!convergenceWarning().empty())
        text += "\n" + convergenceWarning();
    for (const std::string& note : notes)
        text += "\n" + note;
    text += "\nParameters:";
    for (const CalibratedParameter& parameter : mStarts) {
        text += "\n  " + ParamArray[parameter.index].symbol + ": start " + G15(parameter.start).str() + ", reached "
                + G15(ParamArray[parameter.index].value).str();
        if (!parameter.answers.empty())
            text += " (moved against " + parameter.answers + ")";
    }
    text += "\nFiles written:";
    for (const std::string& file : filesWritten)
        text += "\n  " + file;
    return text;
}

} // namespace kestrin
