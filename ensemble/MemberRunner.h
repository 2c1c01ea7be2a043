// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the members of an ensemble one after another in this process: each from the parameter
// file's values with the varied parameters set, under the same run options, its output lines
// going to the measures instead of a file.
#pragma once

#include "engine/RunController.h"
#include "ensemble/EnsembleFolder.h"
#include "ensemble/MeasureRecorder.h"
#include "ensemble/MemberResult.h"
#include "ensemble/ParameterRange.h"
#include "model/RunOptions.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Opens the message of a member stopped by an error that is not the model's (integrator,
// floating point or driver file): a fault of the program rather than a result.
inline constexpr std::string_view kUnexpectedError = "unexpected error: ";

class MemberRunner {
public:
    // The model started and the run options applied to the globals (start, stop, driver file,
    // CurrentOptions), which every member then starts from again.
    MemberRunner(std::string paramFile, std::vector<ParameterRange> ranges, std::vector<Measure> measures,
                 const std::vector<std::string>& series);
    // The members of the folder, whose run options are applied; its measures are checked
    // against the run (std::invalid_argument).
    explicit MemberRunner(const EnsembleFolder& folder);

    // `values` holds the varied parameters' values, in the ranges' order. A model error ends the
    // member, not the caller: it is the result, with its message and the time it stopped at.
    MemberResult run(std::span<const double> values);

private:
    void keepFailure(MemberResult& result, std::string message) const;

    std::string mParamFile;
    std::vector<ParameterRange> mRanges;
    MeasureRecorder mRecorder;
    RunController mController;
    TRunOptions mOptions;
    double mStartTime;
    double mStopTime;
};

} // namespace kestrin
