// SPDX-License-Identifier: GPL-3.0-or-later
// One treatment of a calibration: a batch line's run set-up with the states, drivers and
// output settings carried from segment to segment.
#pragma once

#include "model/RunOptions.h"
#include "model/stypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// The simulated values of the measured states at an update, and when it was.
struct TreatmentSnapshot {
    double Time = 0.0; // 0: there was none
    std::array<double, MaxStates + 1> values{}; // by state index
};

struct TTreatment {
    std::string DriverFile;
    std::string OutputFile; // the batch line's, or a temporary file while output is redirected
    double Start = 0.0;
    double Stop = 0.0;
    TRunOptions Options;

    // Output redirection: the runs write a temporary file with the default output settings,
    // and the records the treatment's own settings ask for are copied into its own file.
    bool Redirected = false;
    std::string UserOutputFile;
    double UserOutputTimeStep = 0.0;
    double UserOutputOffset = 0.0;
    bool UserEndOfRunOnly = false;
    std::int32_t CopyCounter = 0; // temporary records read since the last one considered
    std::int32_t CopyEvery = 1;   // temporary records (one per default interval) per own interval
    bool AppendUserOutput = false;
    bool FirstRecord = true;      // the pass's first record is still to be copied

    drivearray Drivers;
    statearray States; // carried from segment to segment, with the batch line's flags
    TreatmentSnapshot Previous;
    TreatmentSnapshot Current;
    std::vector<int> EntryList; // its calibration set entries, in entry order
};

} // namespace kestrin
