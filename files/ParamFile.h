// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter file: initial states with their hold and reset flags, parameter values and the
// total residual, in fixed columns under a header naming the model and its version.
#pragma once

#include "model/stypes.h"

#include <array>
#include <string>
#include <string_view>

namespace kestrin {

inline constexpr std::string_view kIncompatibleParamFile =
    "The parameter file selected is not compatible with this model. No parameters read.";

// The residual that a file without one, or with 0, reads as.
inline constexpr double kMissingResidual = 999.0;

// Everything a parameter file gives, by position; entries are 1-based like the model's arrays.
struct ParamFileValues {
    struct State {
        double value = 0.0;
        bool holdconstant = false;
        bool reset = false;
    };
    std::array<State, MaxStates + 1> states{};
    std::array<double, MaxParams + 1> params{};
    double totalResidual = 0.0;
};

// Reads `text`, the contents of the file `fileName`, for `numstate` states and `numparam`
// parameters, checking its model name and version against ModelDef. Throws EInvalidParFile for
// another model or version, EFileError for a value that is not a number; both name the file,
// the line and the offending text.
ParamFileValues parseParamFile(std::string_view text, std::string_view fileName, int numstate, int numparam);

// The whole text of a parameter file, CR LF line ends included.
std::string formatParamFile(int numparam, const paramarray& params, double totalResidual,
                            const statearray& states, int numstate);

// Reads the file into the values and flags of states[1..numstate], the values of
// params[1..numparam] and totalResidual; clears ParamsChanged first. Nothing is stored unless
// the whole file reads. Every failure is thrown; the result is always true.
bool ReadParamFile(const std::string& fileName, int numparam, paramarray& params, double& totalResidual,
                   statearray& states, int numstate);

// Creates or replaces the file, whole, and then clears ParamsChanged. Throws EFileError.
void WriteParamFile(const std::string& fileName, int numparam, const paramarray& params, double totalResidual,
                    const statearray& states, int numstate);

} // namespace kestrin
