// SPDX-License-Identifier: GPL-3.0-or-later
// One member's run, from the parameter file to its result.
#include "ensemble/MemberRunner.h"

#include "engine/RunFeedback.h"
#include "files/FileError.h"
#include "files/ParamFile.h"
#include "model/FloatingPointFaults.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kestrin {

MemberRunner::MemberRunner(std::string paramFile, std::vector<ParameterRange> ranges, std::vector<Measure> measures,
                           const std::vector<std::string>& series)
    : mParamFile(std::move(paramFile)), mRanges(std::move(ranges)), mRecorder(std::move(measures), series),
      mOptions(CurrentOptions), mStartTime(StartTime), mStopTime(StopTime)
{
    mController.sendOutputTo(&mRecorder);
}

MemberRunner::MemberRunner(const EnsembleFolder& folder)
    : MemberRunner(folder.paramFile(), folder.ranges(),
                   checkedMeasures(folder.setup().measures, StartTime, StopTime), folder.setup().series)
{
}

MemberResult MemberRunner::run(std::span<const double> values)
{
    // A run changes its options (a steady state moves the stop time): each member starts afresh.
    CurrentOptions = mOptions;
    StartTime = mStartTime;
    StopTime = mStopTime;
    double residual = 0;
    ReadParamFile(mParamFile, ModelDef.numparam, ParamArray, residual, StateArray, ModelDef.numstate);
    for (std::size_t i = 0; i < mRanges.size(); ++i)
        ParamArray[mRanges[i].paramIndex].value = values[i];

    mRecorder.clear();
    MemberResult result;
    SilentRunFeedback feedback;
    try {
        mController.run(feedback);
        result.stopTime = mController.stoppedAt();
        result.measures = mRecorder.measureValues();
        // A member that ran to its end gives a number for every measure, or it did not run as meant.
        if (std::any_of(result.measures.begin(), result.measures.end(), [](double v) { return !std::isfinite(v); }))
            keepFailure(result, "a measure is not a finite number");
    } catch (const ERunTimeError& error) {
        keepFailure(result, error.what());
    } catch (const EFloatingPointFault& error) {
        keepFailure(result, error.what());
    } catch (const EFileError& error) {
        keepFailure(result, error.what());
    } catch (const std::exception& error) {
        // Not something the parameters can cause: a fault of the program, named as such so that
        // it is not taken for a range too wide.
        keepFailure(result, std::string(kUnexpectedError) + error.what());
    }
    result.times = mRecorder.times();
    for (std::size_t s = 0; s < mRecorder.seriesCount(); ++s)
        result.series.push_back(mRecorder.series(s));
    return result;
}

void MemberRunner::keepFailure(MemberResult& result, std::string message) const
{
    result.ok = false;
    result.message = std::move(message);
    std::replace(result.message.begin(), result.message.end(), '\n', ' ');
    result.stopTime = mController.stoppedAt();
    result.measures.assign(mRecorder.measureValues().size(), std::numeric_limits<double>::quiet_NaN());
}

} // namespace kestrin
