// SPDX-License-Identifier: GPL-3.0-or-later
// The trial run of an ensemble's set-up.
#include "ensemble/SetupTrial.h"

#include "engine/RunController.h"
#include "engine/RunFeedback.h"
#include "ensemble/MeasureRecorder.h"
#include "files/FieldFormats.h"
#include "model/FloatingPointFaults.h"
#include "model/stypes.h"

#include <cmath>
#include <stdexcept>

namespace kestrin {

namespace {

// "0, 1, 2, ..., 730": enough to see the lines' spacing.
std::string describeLineTimes(const std::vector<double>& times)
{
    if (times.empty())
        return "none";
    std::string text;
    // Times 0 to 4 give "0, 1, 2, ..., 4", while 0 to 3 give "0, 1, 2, 3": with four times the
    // last one follows directly and no dots are needed.
    for (std::size_t i = 0; i < times.size() && i < 3; ++i)
        text.append(i == 0 ? "" : ", ").append(G15(times[i]).str());
    if (times.size() > 4)
        text += ", ...";
    if (times.size() > 3)
        text.append(", ").append(G15(times.back()).str());
    return text;
}

} // namespace

SetupTrialOutcome trySetup(const std::vector<Measure>& measures, const std::vector<std::string>& series)
{
    // Every output line is counted through a series, whatever the set-up keeps.
    std::vector<std::string> kept = series;
    if (!measures.empty())
        kept.push_back(measures.front().symbol);
    // Declared before the controller, which is given its address, so that it is destroyed after
    // it.
    MeasureRecorder recorder(measures, kept);
    RunController controller;
    controller.sendOutputTo(&recorder);
    SilentRunFeedback feedback;
    SetupTrialOutcome outcome;
    // Only the model's own errors are turned into an outcome; another exception, such as one for a
    // file, passes through to the caller.
    try {
        controller.run(feedback);
    } catch (const ERunTimeError&) {
        outcome.modelStopped = true;
    } catch (const EFloatingPointFault&) {
        outcome.modelStopped = true;
    }
    // Taken before the early return, so a stopped run still reports the lines it produced.
    outcome.outputLines = recorder.times().size();
    // A stopped run is not checked further: a measure may be empty just because its days were
    // never reached.
    if (outcome.modelStopped)
        return outcome;
    // The values are in the order of the measures, and NaN is read as a measure that no line fell
    // in.
    const std::vector<double> values = recorder.measureValues();
    for (std::size_t m = 0; m < measures.size(); ++m)
        if (std::isnan(values[m]))
            throw std::invalid_argument("Measure \"" + measures[m].text
                                        + "\": no output line of the run falls on its day or in its days; the lines are at "
                                        + describeLineTimes(recorder.times()) + ".");
    return outcome;
}

} // namespace kestrin
